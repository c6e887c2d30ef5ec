// Whole scenario files. The parser either takes the file, with every
// reference resolved and every frame within the length, or reports each
// bad line as "FILE:LINE: what" with a line of the file; it never crashes
// or hangs.

#include "FuzzServer.h"
#include "ScenarioParser.h"

#include <stdlib.h>

#include <string>
#include <vector>

namespace
{
const char FILE_NAME[] = "fuzz.vsc";

// Run only on a scenario the parser accepted; the first rule found broken aborts the process
// through Broken.
void CheckScenario(const Scenario& s)
{
	int clients = static_cast<int>(s.Clients.size());
	if (clients > s.Server.iSlots)
		CFuzzServer::Broken("more clients than slots", std::to_string(clients));
	// Slots count from 1, so with 3 clients the valid ones are 1 to 3 and 0 is no client.
	auto isClient = [clients](int slot) { return slot >= 1 && slot <= clients; };
	for (const ScenarioAction& a : s.Actions)
	{
		if (a.iFrame < 0 || a.iFrame > s.Server.iFrames)
			CFuzzServer::Broken("an action beyond the frames", std::to_string(a.iFrame));
		// Console and map actions concern no single client, so their iClient is not looked at; a
		// flash may also name SCENARIO_ALL.
		bool needsClient = a.eKind != ScenarioAction::CONSOLE && a.eKind != ScenarioAction::MAP;
		if (needsClient && !isClient(a.iClient) && !(a.eKind == ScenarioAction::FLASH && a.iClient == SCENARIO_ALL))
			CFuzzServer::Broken("an action for no client", std::to_string(a.iClient));
		if (a.eKind == ScenarioAction::STATE && a.iWatched != SCENARIO_KEEP && a.iWatched != 0 && !isClient(a.iWatched))
			CFuzzServer::Broken("watching no client", std::to_string(a.iWatched));
	}
	// Comparing neighbours is enough to prove the whole list sorted; several actions on the same
	// frame are allowed.
	for (size_t i = 1; i < s.Actions.size(); i++)
		if (s.Actions[i - 1].iFrame > s.Actions[i].iFrame)
			CFuzzServer::Broken("actions out of frame order", std::to_string(i));
	for (const ScenarioExpect& e : s.Expects)
	{
		// SCENARIO_END stands for the last frame and is resolved first, so that the range test
		// compares real frame numbers.
		int last = e.iLast == SCENARIO_END ? s.Server.iFrames : e.iLast;
		if (e.iFirst < 0 || last < e.iFirst || last > s.Server.iFrames)
			CFuzzServer::Broken("an expectation with a bad range", e.strSource);
		bool hasViewer = e.eKind != ScenarioExpect::CHAT && e.eKind != ScenarioExpect::CONSOLE
			&& e.eKind != ScenarioExpect::LOG && e.eKind != ScenarioExpect::VALUE;
		if (hasViewer && !isClient(e.iViewer))
			CFuzzServer::Broken("an expectation for no client", e.strSource);
		for (int slot : e.Except)
			if (!isClient(slot))
				CFuzzServer::Broken("an except for no client", e.strSource);
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// Built with an explicit size, so NUL bytes in the input reach the parser instead of ending
	// the text.
	std::string text(reinterpret_cast<const char*>(data), size);
	// Starts at 1 because the text after the last line break counts as a line too: "a\nb\n" has 3.
	int lines = 1;
	for (char c : text)
		lines += c == '\n' ? 1 : 0;
	Scenario scenario;
	std::vector<std::string> errors;
	bool ok = ParseScenario(text, FILE_NAME, &scenario, &errors);
	if (ok != errors.empty())
		CFuzzServer::Broken("the result and the messages disagree", errors.empty() ? "" : errors[0]);
	const std::string head = std::string(FILE_NAME) + ":";
	for (const std::string& error : errors)
	{
		if (error.compare(0, head.size(), head) != 0)
			CFuzzServer::Broken("a message without the file", error);
		char* end = nullptr;
		long line = strtol(error.c_str() + head.size(), &end, 10);
		// For "fuzz.vsc:3: what" strtol reads 3 and stops at the colon. Without digits it gives 0,
		// which fails the lower bound. end[1] is read only once end[0] is known to be a colon, so
		// never past the terminator.
		if (line < 1 || line > lines || !end || end[0] != ':' || end[1] != ' ')
			CFuzzServer::Broken("a message without a line of the file", error);
	}
	if (ok)
		CheckScenario(scenario);
	return 0;
}
