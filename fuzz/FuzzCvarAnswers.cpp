// Cvar answers of any name and text (up to 8191 bytes, valid or not), asked
// for or not, into a small match, first with the check announcing, then
// kicking. Beyond the common invariants: an announcement shows the answer
// as text, as the client sent it but for control characters, never read as
// a format.

#include "FuzzInput.h"
#include "FuzzServer.h"

#include <stdlib.h>

#include <string>
#include <vector>

namespace
{
const int CLIENTS = 3;
const char BAD_REQUEST[] = "Bad CVAR request";

struct Answer
{
	int iSlot;
	std::string strName;
	std::string strText;
};

std::string Blanked(const std::string& text)
{
	std::string out = text;
	for (char& c : out)
		if (static_cast<unsigned char>(c) < 32 || c == 127)
			c = ' ';
	return out;
}

bool IsPrefix(const std::string& part, const std::string& whole)
{
	return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// "[Vorlin] Pn uses "NAME TEXT"": TEXT, its closing quote perhaps cut with
// the line, is the start of an answer of Pn for NAME.
void CheckAnnouncement(const std::string& line, const std::vector<Answer>& answers)
{
	const std::string head = "[Vorlin] P";
	if (line.compare(0, head.size(), head) != 0)
		return;
	size_t uses = line.find(" uses \"");
	if (uses == std::string::npos)
		return;
	int slot = atoi(line.substr(head.size(), uses - head.size()).c_str());
	std::string rest = line.substr(uses + 7);
	if (!rest.empty() && rest.back() == '\n')
		rest.pop_back();
	for (const Answer& answer : answers)
	{
		if (answer.iSlot != slot || !IsPrefix(answer.strName + " ", rest))
			continue;
		std::string shown = rest.substr(answer.strName.size() + 1);
		std::string sent = Blanked(answer.strText);
		if (IsPrefix(shown, sent) || (!shown.empty() && shown.back() == '"' && IsPrefix(shown.substr(0, shown.size() - 1), sent)))
			return;
	}
	CFuzzServer::Broken("an announcement that shows no answer as it was sent", line);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	CFuzzInput in(data, size);
	// Frames of a quarter second: a round of queries every 18 frames.
	CFuzzServer& server = CFuzzServer::ForInput(CLIENTS, 0.25f);
	std::vector<Answer> answers;
	for (int phase = 0; phase < 2 && !in.AtEnd(); phase++)
	{
		if (phase == 1)
			server.Console("vrl_cvarcheck 1");
		int count = 1 + in.Choose(8);
		for (int i = 0; i < count; i++)
		{
			Answer answer;
			answer.iSlot = 1 + in.Choose(CLIENTS);
			int pick = in.Choose(g_iFuzzCheckedCvarCount + 2);
			answer.strName = pick < g_iFuzzCheckedCvarCount ? g_FuzzCheckedCvars[pick] : in.Text(64);
			bool valid = (in.Byte() & 1) != 0;
			answer.strText = valid ? in.Text(8191) : BAD_REQUEST;
			if (in.Byte() & 1)
				server.Sim().SetClientCvar(answer.iSlot, answer.strName.c_str(), answer.strText.c_str());
			else
				server.Sim().InjectCvarAnswer(answer.iSlot, in.Short(), answer.strName.c_str(), answer.strText.c_str());
			server.Outside(answer.strText);
			answers.push_back(answer);
		}
		server.Frames(40);
		for (const std::string& line : server.m_Chat)
			CheckAnnouncement(line, answers);
		server.m_Chat.clear();
	}
	return 0;
}
