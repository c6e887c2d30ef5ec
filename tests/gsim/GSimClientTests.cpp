// Clients: entering and leaving, their commands, their cvar answers and the
// updates the engine builds for them.

#include "GSimFixture.h"

#include <stdint.h>
#include <string.h>

TEST_F(CGSimTest, ClientsEnterWithAuthIdsUserIdsAndPrivateData)
{
	int human = m_Sim.ConnectClient("alice", "STEAM_0:1:42");
	int bot = m_Sim.ConnectClient("bot1", "BOT");
	int relay = m_Sim.ConnectClient("relay", "HLTV", 6);
	EXPECT_EQ(human, 1);
	EXPECT_EQ(bot, 2);
	EXPECT_EQ(relay, 6);
	EXPECT_EQ(m_Sim.ConnectClient("late", "STEAM_0:0:7", 6), 0); // slot taken

	struct Case
	{
		int iSlot;
		const char* pszAuth;
		const char* pszName;
	};
	const Case cases[] = { { human, "STEAM_0:1:42", "alice" }, { bot, "BOT", "bot1" }, { relay, "HLTV", "relay" } };
	int lastUserId = 0;
	for (const Case& c : cases)
	{
		edict_t* edict = m_Sim.GetEdict(c.iSlot);
		EXPECT_EQ(Eng().pfnIndexOfEdict(edict), c.iSlot);
		EXPECT_STREQ(Eng().pfnGetPlayerAuthId(edict), c.pszAuth);
		EXPECT_STREQ(m_Sim.Globals()->pStringBase + edict->v.netname, c.pszName);
		EXPECT_STREQ(m_Sim.GetString(edict->v.classname), "player");
		int userId = Eng().pfnGetPlayerUserId(edict);
		EXPECT_GT(userId, lastUserId);
		lastUserId = userId;
		// The game's "player" made the private data; the team sits at the
		// platform's offset.
		ASSERT_NE(edict->pvPrivateData, nullptr);
		ASSERT_TRUE(m_Sim.SetTeam(c.iSlot, 2));
		int32_t team = 0;
		memcpy(&team, static_cast<unsigned char*>(edict->pvPrivateData) + GS_TEAM_OFFSET, sizeof(team));
		EXPECT_EQ(team, 2);
	}
	// Connect, entity, put in server: in that order, for each client.
	std::vector<SimGameCall> calls = m_Sim.GameCalls();
	std::vector<std::string> order;
	for (const SimGameCall& call : calls)
		if (call.iEdict == human)
			order.push_back(call.iKind == STANDIN_KIND_ENTITY ? call.strText1 : std::to_string(call.iEntry));
	std::vector<std::string> expected = { std::to_string(GS_DLL_POS(pfnClientConnect)), "player", std::to_string(GS_DLL_POS(pfnClientPutInServer)) };
	EXPECT_EQ(order, expected);

	m_Sim.SetPing(human, 87);
	int ping = -1, loss = -1;
	Eng().pfnGetPlayerStats(m_Sim.GetEdict(human), &ping, &loss);
	EXPECT_EQ(ping, 87);
	EXPECT_EQ(loss, 0);

	ASSERT_TRUE(m_Sim.DisconnectClient(bot));
	std::vector<SimGameCall> left = DllCalls(GS_DLL_POS(pfnClientDisconnect));
	ASSERT_EQ(left.size(), 1u);
	EXPECT_EQ(left[0].iEdict, bot);
	EXPECT_EQ(CallsOf(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnOnFreeEntPrivateData)).size(), 1u);
	EXPECT_EQ(m_Sim.GetEdict(bot)->pvPrivateData, nullptr);
	EXPECT_EQ(Eng().pfnGetPlayerUserId(m_Sim.GetEdict(bot)), -1);
	// A new connection in the slot has a new user id.
	EXPECT_EQ(m_Sim.ConnectClient("bot2", "BOT"), bot);
	EXPECT_GT(m_Sim.GetUserId(bot), lastUserId);

	char dir[512];
	Eng().pfnGetGameDir(dir);
	EXPECT_STREQ(dir, VRL_STANDIN_GAMEDIR);
}

TEST_F(CGSimTest, ClientCommandWordsAreReadableDuringTheCall)
{
	int slot = m_Sim.ConnectClient("alice");
	struct Case
	{
		const char* pszLine;
		int iArgc;
		const char* pszArgv0;
		const char* pszArgs;
	};
	// A client command is one command: ';' stays in it.
	const Case cases[] = {
		{ "say \"hello world\" x", 3, "say", "\"hello world\" x" },
		{ "  vorlin   show ", 2, "vorlin", "show " },
		{ "name \"a;b\" c;d", 3, "name", "\"a;b\" c;d" },
		{ "menuselect", 1, "menuselect", "" },
	};
	for (const Case& c : cases)
	{
		m_Sim.ClearGameCalls();
		m_Sim.ClientCommand(slot, c.pszLine);
		std::vector<SimGameCall> calls = DllCalls(GS_DLL_POS(pfnClientCommand));
		ASSERT_EQ(calls.size(), 1u) << c.pszLine;
		EXPECT_EQ(calls[0].iEdict, slot);
		EXPECT_EQ(calls[0].iArg, c.iArgc) << c.pszLine;
		EXPECT_EQ(calls[0].strText1, c.pszArgv0) << c.pszLine;
		EXPECT_EQ(calls[0].strText2, c.pszArgs) << c.pszLine;
	}
	// Words given one by one reach the game unchanged, quotes and all.
	m_Sim.ClearGameCalls();
	m_Sim.ClientCommandWords(slot, { "say", "a\"b;c", "%s" });
	std::vector<SimGameCall> calls = DllCalls(GS_DLL_POS(pfnClientCommand));
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].iArg, 3);
	EXPECT_EQ(calls[0].strText2, "a\"b;c %s");
	// Outside a command the engine has no words.
	EXPECT_EQ(Eng().pfnCmd_Argc(), 0);
	EXPECT_STREQ(Eng().pfnCmd_Argv(0), "");
}

TEST_F(CGSimTest, CvarQueriesAreAnsweredOnALaterFrame)
{
	int human = m_Sim.ConnectClient("alice");
	int leaver = m_Sim.ConnectClient("bob");
	std::string hostile(3000, 'A');
	hostile += "%s%n\";kick #1\n\"";
	m_Sim.SetClientCvar(human, "cl_interp", "0.1");
	m_Sim.SetClientCvar(human, "hostile", hostile.c_str());
	m_Sim.SetClientCvar(leaver, "cl_interp", "0.05");

	Eng().pfnQueryClientCvarValue2(m_Sim.GetEdict(human), "cl_interp", 7);
	Eng().pfnQueryClientCvarValue2(m_Sim.GetEdict(human), "gl_nothere", 8);
	Eng().pfnQueryClientCvarValue2(m_Sim.GetEdict(human), "hostile", 9);
	Eng().pfnQueryClientCvarValue2(m_Sim.GetEdict(leaver), "cl_interp", 11);
	EXPECT_EQ(m_Sim.CvarQueries().size(), 4u);
	EXPECT_TRUE(DllCalls(GS_DLL_POS(pfnStartFrame)).empty());
	EXPECT_TRUE(CallsOf(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnCvarValue2)).empty());
	m_Sim.DisconnectClient(leaver);

	m_Sim.RunFrame();
	std::vector<SimGameCall> answers = CallsOf(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnCvarValue2));
	ASSERT_EQ(answers.size(), 3u); // no answer from the client that left
	EXPECT_EQ(answers[0].iEdict, human);
	EXPECT_EQ(answers[0].iArg, 7);
	EXPECT_EQ(answers[0].strText1, "cl_interp");
	EXPECT_EQ(answers[0].strText2, "0.1");
	EXPECT_EQ(answers[1].strText2, "Bad CVAR request");
	EXPECT_EQ(answers[2].strText2, hostile);
	EXPECT_EQ(m_Sim.PendingCvarAnswers(), 0);
	// The answers arrive before the frame's game work.
	std::vector<SimGameCall> all = m_Sim.GameCalls();
	size_t firstAnswer = all.size(), startFrame = all.size();
	for (size_t i = 0; i < all.size(); i++)
	{
		if (all[i].iKind == STANDIN_KIND_NEWDLL && all[i].iEntry == GS_NEWDLL_POS(pfnCvarValue2) && firstAnswer == all.size())
			firstAnswer = i;
		if (all[i].iKind == STANDIN_KIND_DLL && all[i].iEntry == GS_DLL_POS(pfnStartFrame))
			startFrame = i;
	}
	EXPECT_LT(firstAnswer, startFrame);

	// A raw answer nobody asked for.
	m_Sim.ClearGameCalls();
	m_Sim.InjectCvarAnswer(human, 99, "fps_max", "1e9junk");
	m_Sim.RunFrame();
	answers = CallsOf(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnCvarValue2));
	ASSERT_EQ(answers.size(), 1u);
	EXPECT_EQ(answers[0].iArg, 99);
	EXPECT_EQ(answers[0].strText2, "1e9junk");
}

TEST_F(CGSimTest, UpdatesAskTheGameForEveryClientAndEntity)
{
	int a = m_Sim.ConnectClient("alice");
	int b = m_Sim.ConnectClient("bob");
	int bot = m_Sim.ConnectClient("bot", "BOT");
	int relay = m_Sim.ConnectClient("relay", "HLTV");
	int knife = m_Sim.CreateEntity("weapon_knife");
	ASSERT_GT(knife, 8);
	ASSERT_TRUE(m_Sim.GameHides(a, b, true));
	ASSERT_TRUE(m_Sim.GameHides(b, knife, true));
	m_Sim.ClearGameCalls();
	m_Sim.RunFrame();

	// Bots get no updates; everybody else gets one per frame.
	ASSERT_EQ(m_Sim.PackRecords().size(), 3u);
	EXPECT_EQ(m_Sim.LastSentPlayers(a), (std::vector<int>{ a, bot, relay }));
	EXPECT_EQ(m_Sim.PackRecords()[0].WithheldPlayers, std::vector<int>{ b });
	EXPECT_EQ(m_Sim.LastSentPlayers(b), (std::vector<int>{ a, b, bot, relay }));
	EXPECT_FALSE(m_Sim.WasSentLastFrame(b, knife));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(a, knife));
	EXPECT_TRUE(m_Sim.LastSentPlayers(bot).empty());

	// The player flag is 1 exactly for player entities.
	std::vector<SimGameCall> packs = DllCalls(GS_DLL_POS(pfnAddToFullPack));
	EXPECT_EQ(packs.size(), 3u * 5u);
	for (const SimGameCall& call : packs)
		EXPECT_EQ(call.iArg, call.iEdict == knife ? 0 : 1) << call.iEdict;

	m_Sim.DisconnectClient(b);
	m_Sim.RunFrame();
	EXPECT_EQ(m_Sim.LastSentPlayers(a), (std::vector<int>{ a, bot, relay }));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(a, knife));
}

// The query without a request id is answered through pfnCvarValue with the
// value alone.
TEST_F(CGSimTest, TheOlderQueryIsAnsweredThroughTheOlderAnswerEntry)
{
	int human = m_Sim.ConnectClient("alice");
	m_Sim.SetClientCvar(human, "cl_interp", "0.1");
	Eng().pfnQueryClientCvarValue(m_Sim.GetEdict(human), "cl_interp");
	m_Sim.RunFrame();
	std::vector<SimGameCall> answers = CallsOf(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnCvarValue));
	ASSERT_EQ(answers.size(), 1u);
	EXPECT_EQ(answers[0].iEdict, human);
	EXPECT_EQ(answers[0].strText2, "0.1");
	EXPECT_TRUE(CallsOf(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnCvarValue2)).empty());
}

// Fake clients as pfnCreateFakeClient makes them, joined through the game
// table or by the game itself, have no channel: the engine stops on a cvar
// query to one, which it writes there unasked, and drops a message for one
// client to one (its pfnMessageEnd returns at once for a receiver marked
// FL_FAKECLIENT, before it looks at the message).
TEST_F(CGSimTest, AFakeClientHasNoChannelForAQueryAndGetsNoMessageForHimAlone)
{
	int human = m_Sim.ConnectClient("alice");
	int tableBot = m_Sim.ConnectClient("plugin bot", "BOT");
	m_Sim.ClearGameCalls();
	int gameBot = m_Sim.AddGameBot("game bot");
	ASSERT_GT(tableBot, 0);
	ASSERT_GT(gameBot, 0);
	// The game's own bot reached the game's functions, not through its table.
	EXPECT_EQ(DllCalls(GS_DLL_POS(pfnClientPutInServer)).size(), 1u);
	EXPECT_EQ(DllCalls(GS_DLL_POS(pfnClientPutInServer))[0].iEdict, gameBot);
	EXPECT_EQ(m_Sim.AddGameBot("taken", human), 0);

	for (int bot : { tableBot, gameBot })
	{
		SCOPED_TRACE(bot);
		EXPECT_TRUE(m_Sim.IsFakeClient(bot));
		EXPECT_TRUE(m_Sim.IsInGame(bot));
		EXPECT_NE(m_Sim.GetVars(bot)->flags & FL_FAKECLIENT, 0);
		EXPECT_STREQ(Eng().pfnGetPlayerAuthId(m_Sim.GetEdict(bot)), "BOT");
		EXPECT_TRUE(m_Sim.SetTeam(bot, 2));
	}
	EXPECT_FALSE(m_Sim.IsFakeClient(human));
	EXPECT_EQ(m_Sim.GetVars(human)->flags & FL_FAKECLIENT, 0);

	struct Case
	{
		const char* pszWhat;
		void (*pfnSend)(const enginefuncs_t& eng, edict_t* to);
		int iHumanFaults;
		int iBotFaults;
		bool bHumanSees;      // a text or fade message shown to the human
	};
	const Case cases[] = {
		{ "query", [](const enginefuncs_t& eng, edict_t* to) { eng.pfnQueryClientCvarValue2(to, "ex_interp", 1); }, 0, 1, false },
		{ "older query", [](const enginefuncs_t& eng, edict_t* to) { eng.pfnQueryClientCvarValue(to, "ex_interp"); }, 0, 1, false },
		{ "MSG_ONE flash",
			[](const enginefuncs_t& eng, edict_t* to) {
				eng.pfnMessageBegin(MSG_ONE, GS_MSG_SCREENFADE, nullptr, to);
				for (int value : { 4096, 8192, 0 })
					eng.pfnWriteShort(value);
				for (int value : { 255, 255, 255, 255 })
					eng.pfnWriteByte(value);
				eng.pfnMessageEnd();
			},
			0, 0, true },
		{ "MSG_ONE_UNRELIABLE text",
			[](const enginefuncs_t& eng, edict_t* to) {
				eng.pfnMessageBegin(MSG_ONE_UNRELIABLE, GS_MSG_TEXT, nullptr, to);
				eng.pfnWriteByte(HUD_PRINTTALK);
				eng.pfnWriteString("hi");
				eng.pfnMessageEnd();
			},
			0, 0, true },
		// The drop comes first: a size that stops the engine for a human passes for a bot.
		{ "MSG_ONE short flash",
			[](const enginefuncs_t& eng, edict_t* to) {
				eng.pfnMessageBegin(MSG_ONE, GS_MSG_SCREENFADE, nullptr, to);
				eng.pfnWriteShort(1);
				eng.pfnMessageEnd();
			},
			1, 0, false },
		{ "ClientPrintf", [](const enginefuncs_t& eng, edict_t* to) { eng.pfnClientPrintf(to, print_console, "hi\n"); }, 0, 0, false },
	};
	for (const Case& c : cases)
		for (int slot : { human, tableBot, gameBot })
		{
			SCOPED_TRACE(std::string(c.pszWhat) + " to slot " + std::to_string(slot));
			c.pfnSend(Eng(), m_Sim.GetEdict(slot));
			bool bot = slot != human;
			EXPECT_EQ(static_cast<int>(m_Sim.Errors().size()), bot ? c.iBotFaults : c.iHumanFaults);
			EXPECT_EQ(m_Sim.TextMessages().size() + m_Sim.ScreenFades().size(), !bot && c.bHumanSees ? 1u : 0u);
			for (const SimUserMessage& message : m_Sim.UserMessages())
				EXPECT_EQ(message.bSent, !bot && c.bHumanSees);
			m_Sim.ClearRecords();
		}
	// Once the slot is a human's again, he is asked like anybody.
	ASSERT_TRUE(m_Sim.DisconnectClient(gameBot));
	ASSERT_EQ(m_Sim.ConnectClient("carol", "STEAM_0:1:5", gameBot), gameBot);
	Eng().pfnQueryClientCvarValue2(m_Sim.GetEdict(gameBot), "ex_interp", 1);
	EXPECT_TRUE(m_Sim.Errors().empty());
}
