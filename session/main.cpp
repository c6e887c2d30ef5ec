// A short scripted session of the detection core against the test binding:
// a small map, a handful of clients, and a few minutes of events. Prints who
// was withheld from whom and why, what was queried, kicked and announced.

#include "CPlayerManager.h"
#include "CVorlin.h"
#include "TestServer.h"

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Seconds the server clock moves per loop pass. The events in main count in frames, so a duration
// of 1.5 s there spans 15 frames.
const float kFrameTime = 0.1f;
const int kMaxClients = 8;

struct SessionClient
{
	int iSlot;
	TestClient client;
	std::map<std::string, std::string> cvars; // answers differing from the defaults
};

CTestServer* g_pServer;
// Last decision printed per (viewer, target) pair. The order matters: (1, 3) and (3, 1) are
// separate entries, because one client may be sent while the other is withheld.
std::map<std::pair<int, int>, bool> g_LastSent;
// Positions of the next unprinted or unanswered element in the server's growing lists. A list that
// is emptied needs its counter set back to 0, as ApplyKicks does for the commands, or later
// entries would be skipped.
size_t g_iConsoleShown, g_iChatShown, g_iCommandsShown, g_iQueriesAnswered;
std::map<int, SessionClient> g_Clients;

// Prints whatever was appended since the last call, grouped by list and not in the order it
// happened across lists. Chat gets its newline here; console and command text must bring its own.
void ShowNewOutput()
{
	for (; g_iConsoleShown < g_pServer->m_Console.size(); g_iConsoleShown++)
		printf("  console: %s", g_pServer->m_Console[g_iConsoleShown].c_str());
	for (; g_iChatShown < g_pServer->m_Chat.size(); g_iChatShown++)
		printf("  chat to all: %s\n", g_pServer->m_Chat[g_iChatShown].c_str());
	for (; g_iCommandsShown < g_pServer->m_Commands.size(); g_iCommandsShown++)
		printf("  server command: %s", g_pServer->m_Commands[g_iCommandsShown].c_str());
}

// Works the reason out afterwards from the viewer's state, since CheckTransmit returns just a
// bool. The wall is what remains once bot and flash are ruled out, so a new cause for withholding
// needs its own test before the last return.
const char* WithheldReason(CPlayer* viewer)
{
	if (viewer->m_bIsBot)
		return "the viewer is a bot";
	if (g_CVorlin.m_AntiNoFlash.IsPlayerFlashed(viewer))
		return "the viewer is flashed";
	return "behind a wall";
}

// One client update for every client: report every decision that changed.
void Transmit(int frame)
{
	for (int v = 1; v <= kMaxClients; v++)
	{
		CPlayer* viewer = g_CPlayerManager.GetPlayerByIndex(v);
		if (!viewer)
			continue;
		for (int t = 1; t <= kMaxClients; t++)
		{
			CPlayer* target = g_CPlayerManager.GetPlayerByIndex(t);
			if (!target || t == v)
				continue;
			bool sent = g_CVorlin.CheckTransmit(viewer, t);
			auto key = std::make_pair(v, t);
			auto it = g_LastSent.find(key);
			// A pair with no entry yet falls through, so its first decision is printed whichever
			// way it went; after that only a flip is.
			if (it != g_LastSent.end() && it->second == sent)
				continue;
			g_LastSent[key] = sent;
			if (sent)
				printf("frame %3d: %-8s sees %s\n", frame, viewer->GetNickName(), target->GetNickName());
			else
				printf("frame %3d: %-8s does not receive %s (%s)\n", frame, viewer->GetNickName(),
					target->GetNickName(), WithheldReason(viewer));
		}
	}
}

// The clients answer the queries of the last frame, as the engine would.
void AnswerQueries(int frame)
{
	for (; g_iQueriesAnswered < g_pServer->m_Queries.size(); g_iQueriesAnswered++)
	{
		const TestQuery& q = g_pServer->m_Queries[g_iQueriesAnswered];
		CPlayer* p = g_CPlayerManager.GetPlayerByIndex(q.iSlot);
		if (!p)
			continue;
		const SessionClient& c = g_Clients[q.iSlot];
		auto it = c.cvars.find(q.strName);
		std::string answer = it != c.cvars.end() ? it->second : "";
		// A scripted answer that is empty counts as none and falls back to the default below.
		if (answer.empty())
		{
			// An honest client answers with the table's own value.
			answer = q.strName == "ex_interp" ? "0.1" : "";
			// The loop stops at the first non-empty value, so ex_interp, already set to 0.1, never
			// reaches the table.
			for (int i = 0; answer.empty() && i < g_CVorlin.m_CvarBlock.m_iCount; i++)
				if (q.strName == g_CVorlin.m_CvarBlock.m_Cvars[i].szName)
					answer = g_CVorlin.m_CvarBlock.m_Cvars[i].szValue;
		}
		if (it != c.cvars.end())
			printf("frame %3d: %s answers %s = %s\n", frame, p->GetNickName(), q.strName.c_str(), answer.c_str());
		g_CVorlin.OnCvarValue(p, q.strName.c_str(), (float)atof(answer.c_str()), answer.c_str(), true);
	}
}

void Join(int slot, const char* name, const char* auth, int team, float x, float y)
{
	SessionClient& c = g_Clients[slot];
	c.iSlot = slot;
	c.client.pszName = name;
	c.client.pszAuthId = auth;
	c.client.iTeam = team;
	c.client.vecOrigin[0] = x;
	c.client.vecOrigin[1] = y;
	c.client.vecOrigin[2] = 36;
	// Gives the clients distinct pings: slot 1 gets 45, slot 3 gets 55.
	c.client.iPing = 40 + slot * 5;
	g_pServer->Connect(slot, c.client);
	g_CVorlin.OnJoinGame(g_pServer->GetPlayer(slot));
	printf("         %s joins slot %d (team %d, %s)\n", name, slot, team, auth);
}

void Leave(int slot)
{
	CPlayer* p = g_pServer->GetPlayer(slot);
	if (!p)
		return;
	printf("         %s leaves\n", p->GetNickName());
	// The core is told while the player still exists on the server; the disconnect comes after.
	g_CVorlin.OnLeaveGame(p);
	g_pServer->Disconnect(slot);
	// Forget the slot on both sides of the pair, so that a later occupant has his first decisions
	// printed instead of being compared with his predecessor's.
	for (auto it = g_LastSent.begin(); it != g_LastSent.end();)
		it = (it->first.first == slot || it->first.second == slot) ? g_LastSent.erase(it) : ++it;
}

void Console(const std::vector<std::string>& words)
{
	std::string line;
	for (const std::string& w : words)
		line += (line.empty() ? "" : " ") + w;
	printf("         admin types: %s\n", line.c_str());
	// The server gets the words as a list; the joined line is for display only.
	g_pServer->RunCommand(words);
	ShowNewOutput();
}

void ApplyKicks()
{
	// The engine runs the kick lines between frames.
	for (size_t i = 0; i < g_pServer->m_Commands.size(); i++)
	{
		int userId = 0;
		// Kick lines name a user id, which is the slot plus 100 here: "kick #103" makes slot 3
		// leave. Lines of another form are dropped with the clear below.
		if (sscanf(g_pServer->m_Commands[i].c_str(), "kick #%d", &userId) == 1)
			Leave(userId - 100);
	}
	g_pServer->m_Commands.clear();
	g_iCommandsShown = 0;
}

} // namespace

int main()
{
	CTestServer server(kMaxClients);
	g_pServer = &server;
	server.m_Cvars["rcon_password"] = "s3cret";

	// Two rooms split by a wall along x = 0 with a doorway at y 200..300.
	server.AddWall(-8, -500, 0, 8, 200, 200);
	server.AddWall(-8, 300, 0, 8, 1000, 200);
	server.AddWall(-300, 450, 0, -200, 550, 64, "func_breakable"); // a crate sight passes around

	printf("Vorlin session: %d slots, two rooms split by a wall with a doorway\n", kMaxClients);
	server.Init();
	g_CVorlin.Init(&server);
	ShowNewOutput();

	Join(1, "alpha", "STEAM_0:0:11", 1, -400, 0);
	Join(2, "bravo", "STEAM_0:0:12", 1, -400, 100);
	Join(3, "charlie", "STEAM_0:0:13", 2, 400, 0);
	Join(4, "delta", "STEAM_0:0:14", 2, 400, 250);
	Join(5, "botty", "BOT", 2, 400, -200);
	Join(6, "relay", "HLTV", 0, 0, 0);
	// Soon enough after the join, because the answers are looked up when a query is handled inside
	// the frame loop.
	g_Clients[3].cvars["gl_monolights"] = "1";

	for (int frame = 1; frame <= 120; frame++)
	{
		server.m_iFrame = frame;
		g_CVorlin.OnRunFrame();
		ShowNewOutput();
		Transmit(frame);
		AnswerQueries(frame);
		// Must come before ApplyKicks, which empties the command list: a kick line caused by the
		// answers above would otherwise vanish unprinted.
		ShowNewOutput();
		ApplyKicks();

		// The events below run after this frame's transmit pass, so their effect on visibility
		// shows from the next frame on: the flash set in frame 30 is first seen by Transmit in
		// frame 31.
		if (frame == 10)
		{
			printf("frame %3d: charlie walks into the doorway\n", frame);
			server.SetOrigin(3, 100, 250, 36);
		}
		if (frame == 30)
		{
			printf("frame %3d: bravo is fully flashed for 1.5 s\n", frame);
			g_CVorlin.OnPlayerFlash(server.GetPlayer(2), server.GetTime() + 1.5f);
		}
		if (frame == 60)
		{
			Console({ "vorlin", "show" });
			Console({ "vrl_rcon", "1" });
			printf("frame %3d: someone changes rcon_password\n", frame);
			server.m_Cvars["rcon_password"] = "hijacked";
		}
		if (frame == 70)
			Console({ "vrl_cvarcheck", "1" });
		if (frame == 100)
			Console({ "vrl_wh", "0" });
		server.AdvanceTime(kFrameTime);
	}

	// The variable was overwritten in frame 60, after vrl_rcon was switched on, so equality here
	// means that something put the first value back.
	bool restored = server.m_Cvars["rcon_password"] == "s3cret";
	printf("Session over: %zu cvar queries sent, %zu chat lines, rcon_password %s\n", server.m_Queries.size(),
		server.m_Chat.size(), restored ? "kept at its first-frame value" : "changed");
	return 0;
}
