// The library's server console commands with hostile words (any printable
// bytes a quoted word can carry: ';', '%', numbers out of every range),
// enough to fill the cvar table, and a client answering for the rows added. Beyond the common invariants: the
// armed rcon lock never disarms, and the cvar table the check walks stays
// sorted, bounded and keeps its built-in rows.

#include "FuzzInput.h"
#include "FuzzServer.h"

#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace
{
const int CLIENTS = 2;
const int MAX_ROWS = 100;
const char* const COMMANDS[] = {
	"vrl_registercvar", "vrl_registercvar", "vrl_registercvar", "vrl_removecvar", "vrl_listcvars",
	"vrl_cvarcheck", "vrl_wh", "vrl_antinoflash", "vrl_rcon", "vorlin", "showheadrev",
};
const char RCON[] = "secret";

// A word the console hands over whole: no quote, line end or NUL, and no
// other control character either, as an admin types it (answers and words
// of every byte are what the cvar answer and client command targets send).
std::string ConsoleWord(CFuzzInput& in)
{
	std::string word = in.Text(160);
	for (char& c : word)
		if (c == '"' || static_cast<unsigned char>(c) < 32 || c == 127)
			c = '_';
	return word;
}

void CheckRconLock(CFuzzServer& server)
{
	server.Sim().SetCvar("rcon_password", "changed");
	server.Frame();
	const char* now = server.Sim().GetCvar("rcon_password");
	if (!now || strcmp(now, RCON) != 0)
		CFuzzServer::Broken("the rcon lock let a change stand", now ? now : "<none>");
}

// One whole round of queries to slot 1, the first that starts after the
// round running now ends: the table as the check walks it, one row a frame
// from the highest position (the request id) down to 0. The interpolation
// query, whose request id is the slot, comes between.
// False when slot 1 left (an answer of his got him kicked) before the end.
bool TableOfOneRound(CFuzzServer& server, std::vector<std::string>* out)
{
	server.m_Queries.clear();
	std::vector<std::string> table;
	bool ended = false;      // the running round has asked its row 0
	int next = -1;           // the row the round asks next; -1 before its start
	for (int frame = 0; frame < 600 && next != 0; frame++)
	{
		server.Frame();
		if (!server.Sim().IsInGame(1))
			return false;
		const SimCvarQuery* row = nullptr;
		for (const SimCvarQuery& query : server.m_Queries)
		{
			if (query.iSlot != 1)
				continue;
			if (!ended)
				ended = query.iRequestId == 0;
			else if (next < 0 ? !(query.iRequestId == 1 && query.strName == "ex_interp")
				: query.iRequestId == next - 1 && (!row || row->strName == "ex_interp"))
				row = &query;
		}
		if (row && ended)
		{
			if (next < 0)
				table.assign(row->iRequestId + 1, std::string());
			next = row->iRequestId;
			table[next] = row->strName;
		}
		server.m_Queries.clear();
	}
	if (next != 0)
		CFuzzServer::Broken("no whole round of queries in 600 frames", "");
	out->swap(table);
	return true;
}

void CheckTable(const std::vector<std::string>& table, const std::vector<std::string>& builtIn)
{
	if (table.empty())
		CFuzzServer::Broken("the check asks for no variable at all", "");
	if (static_cast<int>(table.size()) > MAX_ROWS)
		CFuzzServer::Broken("the cvar table grew beyond its bound", std::to_string(table.size()));
	for (size_t k = 1; k < table.size(); k++)
		if (strcmp(table[k - 1].c_str(), table[k].c_str()) > 0)
			CFuzzServer::Broken("the cvar table is out of order at row " + std::to_string(k), table[k]);
	for (const std::string& name : builtIn)
	{
		bool found = false;
		for (const std::string& row : table)
			found = found || row == name;
		if (!found)
			CFuzzServer::Broken("a built-in row went missing", name);
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	CFuzzInput in(data, size);
	// Frames of a quarter second: a round of queries every 18 frames.
	CFuzzServer& server = CFuzzServer::ForInput(CLIENTS, 0.25f);
	// The lock keeps what the password was at the first frame of all.
	server.Sim().SetCvar("rcon_password", RCON);
	server.Console("vrl_rcon 1");
	server.Frame();
	static std::vector<std::string> s_BuiltIn;
	if (s_BuiltIn.empty() && !TableOfOneRound(server, &s_BuiltIn))
		CFuzzServer::Broken("the first client left before his first round", "");
	// The rows an earlier input added go; the built-in ones stay.
	for (int index = MAX_ROWS - 1; index >= 0; index--)
		server.Console("vrl_removecvar " + std::to_string(index));
	while (!in.AtEnd())
	{
		std::string command = COMMANDS[in.Choose(sizeof(COMMANDS) / sizeof(COMMANDS[0]))];
		std::vector<std::string> words;
		int count = in.Choose(5);
		for (int i = 0; i < count; i++)
			words.push_back(ConsoleWord(in));
		std::string line = command;
		for (const std::string& word : words)
			line += " \"" + word + "\"";
		// A registered name gets an answer, so answers hit the added rows.
		if (command == "vrl_registercvar" && !words.empty())
			server.Sim().SetClientCvar(1 + in.Choose(CLIENTS), words[0].c_str(), ConsoleWord(in).c_str());
		// Many rows at once, to fill the table.
		int repeat = in.Byte() > 240 ? 60 : 1;
		for (int i = 0; i < repeat; i++)
			server.Console(repeat > 1 && !words.empty() ? line + std::to_string(i) : line);
		CheckRconLock(server);
	}
	// The check may have been switched off; slot 1 may be kicked by an
	// answer, and then the table is not read.
	server.Console("vrl_cvarcheck 2");
	std::vector<std::string> table;
	if (server.Sim().IsInGame(1) && TableOfOneRound(server, &table))
		CheckTable(table, s_BuiltIn);
	return 0;
}
