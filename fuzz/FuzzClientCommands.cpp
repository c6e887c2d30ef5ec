// Client commands of 0 to hundreds of words, any bytes but NUL, from
// several clients. Beyond the common invariants: nothing a client says
// reaches the server: no server command, no console line, no server
// variable changed.

#include "FuzzInput.h"
#include "FuzzServer.h"

#include <string>
#include <vector>

namespace
{
const int CLIENTS = 3;
const char* const FIRST_WORDS[] = { "vorlin", "say", "vrl_rcon", "vrl_cvarcheck", "rcon_password", "kick", "vrl_registercvar" };
const char* const SUB_WORDS[] = { "version", "author", "url", "show", "cvars", "1", "0" };
const char* const WATCHED_CVARS[] = { "rcon_password", "hostname", "vorlin_version" };

std::vector<std::string> Values(CGoldSrcSim& sim)
{
	std::vector<std::string> values;
	for (const char* name : WATCHED_CVARS)
	{
		const char* value = sim.GetCvar(name);
		values.push_back(value ? value : "<none>");
	}
	return values;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	CFuzzInput in(data, size);
	CFuzzServer& server = CFuzzServer::ForInput(CLIENTS, 0.05f);
	server.Sim().SetCvar("rcon_password", "secret");
	server.Console("vrl_rcon 1");
	server.Frame();
	// Taken after the password, the lock command and a frame, so that nothing the setup itself
	// changes is blamed on a client.
	std::vector<std::string> before = Values(server.Sim());
	while (!in.AtEnd())
	{
		int slot = 1 + in.Choose(CLIENTS);
		std::vector<std::string> words;
		int count = in.Byte();
		// Counts above 200 are stretched: 201 gives 208 words and 255 gives 640.
		if (count > 200)
			count = 200 + (count - 200) * 8; // up to 640 words
		for (int i = 0; i < count && !in.AtEnd(); i++)
		{
			int pick = in.Choose(4);
			if (i == 0 && pick < 3)
				words.push_back(FIRST_WORDS[in.Choose(sizeof(FIRST_WORDS) / sizeof(FIRST_WORDS[0]))]);
			else if (i == 1 && pick < 2)
				words.push_back(SUB_WORDS[in.Choose(sizeof(SUB_WORDS) / sizeof(SUB_WORDS[0]))]);
			else
				words.push_back(in.Text(300));
		}
		// Registered before the command runs, because Check can only recognise a line break as
		// outside text if it already knows that text.
		for (const std::string& word : words)
			server.Outside(word);
		server.Sim().ClientCommandWords(slot, words);
		CGoldSrcSim& sim = server.Sim();
		// These two tests must come before Check, which clears the records. They are also
		// stricter: Check accepts a well-formed kick, while here any server command is a failure.
		if (!sim.ServerCommandTexts().empty())
			CFuzzServer::Broken("a client command gave the server a command", sim.ServerCommandTexts()[0]);
		if (!sim.ServerPrints().empty())
			CFuzzServer::Broken("a client command reached the server console", sim.ServerPrints()[0]);
		server.Check();
		server.Frame();
	}
	server.Frame();
	if (Values(server.Sim()) != before)
		CFuzzServer::Broken("a client command changed a server variable", Values(server.Sim())[0]);
	return 0;
}
