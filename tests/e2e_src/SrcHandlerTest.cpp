// The game's moments as vorlin_src turns them into the core's events,
// under both loaders: client commands and the chat scrub, cvar answers and
// their statuses, the "player_blind" watch.

#include "SrcFixture.h"

namespace
{

class SrcHandlerTest : public CSrcTest
{
};

// Chat text reaches the game with its line ends as blanks in word 1; the
// whole line keeps them. Other commands pass unchanged.
TEST_P(SrcHandlerTest, ChatLineEndsBecomeBlanks)
{
	LoadAndStart();
	int alice = Join("Alice");
	struct Case
	{
		std::vector<std::string> Words;
		const char* pszWord1;
	} cases[] = {
		{ { "say", "one\ntwo" }, "one two" },
		{ { "say_team", "one\rtwo\r\n" }, "one two  " },
		{ { "Say", "one\ntwo" }, "one\ntwo" },
		{ { "say2", "one\ntwo" }, "one\ntwo" },
		{ { "say" }, nullptr },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.Words[0]);
		m_Sim.ClearGameCalls();
		m_Sim.ClientCommandWords(alice, c.Words);
		std::vector<SrcGameCall> commands = GameCallsOf(SRC_GAME_CLIENTCOMMAND);
		ASSERT_FALSE(commands.empty());
		const SrcGameCall& call = commands.back();
		EXPECT_EQ(call.iArg, (int)c.Words.size());
		if (c.pszWord1)
		{
			EXPECT_STREQ(call.szText2, c.pszWord1);
			EXPECT_NE(std::string(call.szText).find(c.Words[1]), std::string::npos) << call.szText;
		}
	}
}

// The client command "vorlin" of a player is answered on his console and
// never reaches the game; of a client not in the game, it reaches the game.
TEST_P(SrcHandlerTest, ClientCommandVorlin)
{
	LoadAndStart();
	int alice = Join("Alice");
	SrcClientDesc waiting;
	waiting.strName = "Waiting";
	waiting.bEnter = false;
	int late = m_Sim.ConnectClient(waiting);
	ASSERT_NE(late, 0);
	m_Sim.ClearGameCalls();
	m_Sim.ClientCommand(alice, "vorlin version");
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTCOMMAND), 0);
	ASSERT_FALSE(m_Sim.ClientPrints().empty());
	EXPECT_EQ(m_Sim.ClientPrints()[0].iSlot, alice);
	EXPECT_EQ(m_Sim.ClientPrints()[0].strText.rfind("version 1.4.1.2b (rev1728)\n", 0), 0u);

	m_Sim.ClientCommand(alice, "buy ak47");
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTCOMMAND, alice), 1);
	m_Sim.ClientCommand(late, "vorlin version");
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTCOMMAND, late), 1);
}

// Only "not found" makes an answer invalid: a command of that name or a
// protected variable counts as the client having it.
TEST_P(SrcHandlerTest, CvarAnswerStatuses)
{
	LoadAndStart();
	struct Case
	{
		const char* pszName;
		EQueryCvarValueStatus eStatus;
		bool bKicked;
	} cases[] = {
		{ "intact", eQueryCvarValueStatus_ValueIntact, true },
		{ "missing", eQueryCvarValueStatus_CvarNotFound, false },
		{ "command", eQueryCvarValueStatus_NotACvar, true },
		{ "protected", eQueryCvarValueStatus_CvarProtected, true },
	};
	std::vector<int> slots;
	for (const Case& c : cases)
	{
		int slot = Join(c.pszName);
		m_Sim.SetClientCvar(slot, "lua_open", "1");
		if (c.eStatus != eQueryCvarValueStatus_ValueIntact)
			m_Sim.SetClientCvarStatus(slot, "lua_open", c.eStatus);
		slots.push_back(slot);
	}
	m_Sim.RunFrames(CVAR_PASS_FRAMES);
	for (size_t i = 0; i < slots.size(); i++)
		EXPECT_EQ(m_Sim.IsConnected(slots[i]), !cases[i].bKicked) << cases[i].pszName;
}

// Only an answer to a query the plugin sent counts, once: fifty answers
// nobody asked for give no chat line, and fifty copies sent with a real
// answer, cookie and all, count as that one answer.
TEST_P(SrcHandlerTest, UnaskedAndRepeatedAnswersAreDropped)
{
	LoadAndStart();
	int alice = Join("Alice");
	m_Sim.RunFrames(CVAR_PASS_FRAMES);
	m_Sim.ClearRecords();
	for (int i = 0; i < 50; i++)
		m_Sim.InjectCvarAnswer(alice, 1 + i % 10, "sv_gravity", "600\n[ADMIN] Server closing");
	m_Sim.RunFrames(2);
	EXPECT_TRUE(m_Sim.ChatLines().empty());

	m_Sim.SetClientCvar(alice, "sv_gravity", "600");
	int cookie = -1;
	for (int frame = 0; frame < 500 && cookie < 0; frame++)
	{
		m_Sim.RunFrame();
		for (const SrcCvarQuery& query : m_Sim.CvarQueries())
			if (query.iSlot == alice && query.strName == "sv_gravity")
				cookie = query.iCookie;
	}
	ASSERT_GE(cookie, 0);
	for (int i = 0; i < 50; i++)
		m_Sim.InjectCvarAnswer(alice, cookie, "sv_gravity", "600");
	m_Sim.RunFrames(3);
	EXPECT_EQ(CountChatLines("[Vorlin] Alice uses \"sv_gravity 600\""), 1);
	EXPECT_EQ(m_Sim.ChatLines().size(), 1u);
}

// The plugin hears of no join on the next map, and the clock starts again
// there: a flash of the last map ends with it, and the cvar check and the
// interpolation query go on at once.
TEST_P(SrcHandlerTest, NextMapRunsAsTheFirst)
{
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int enemy = Join("enemy", TEAM_CT);
	m_Sim.SetOrigin(enemy, 0.0f, 100.0f, 0.0f);
	// Well into the map: every timer lies far beyond the next map's clock.
	for (int frame = 0; frame < 5000 && m_Sim.GetTime() < 20.0f; frame++)
		m_Sim.RunFrame();
	ASSERT_TRUE(m_Sim.Flash(viewer, 30.0f, 255.0f));
	m_Sim.RunFrame();
	ASSERT_FALSE(m_Sim.WasSentLastFrame(viewer, enemy));

	ASSERT_TRUE(m_Sim.StartMap("de_vorlin2"));
	m_Sim.SetOrigin(enemy, 0.0f, 100.0f, 0.0f);
	m_Sim.ClearRecords();
	m_Sim.RunFrames(CVAR_PASS_FRAMES);
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, enemy));
	std::set<std::string> asked;
	for (const SrcCvarQuery& query : m_Sim.CvarQueries())
		if (query.iSlot == viewer)
			asked.insert(query.strName);
	EXPECT_TRUE(asked.count("cl_interp"));
	EXPECT_TRUE(asked.count("sv_gravity"));
}

// A bot never answers: neither the interpolation query nor the cvar check
// asks one, while the human beside him is asked both.
TEST_P(SrcHandlerTest, NoQueryGoesToABot)
{
	LoadAndStart();
	int human = Join("human", TEAM_T);
	int bot = m_Sim.ConnectBot("bot");
	ASSERT_NE(bot, 0);
	m_Sim.SetTeam(bot, TEAM_CT);
	for (int frame = 0; frame < 5000 && m_Sim.GetTime() < 10.0f; frame++)
		m_Sim.RunFrame();
	std::set<std::string> asked;
	for (const SrcCvarQuery& query : m_Sim.CvarQueries())
	{
		EXPECT_NE(query.iSlot, bot) << query.strName;
		if (query.iSlot == human)
			asked.insert(query.strName);
	}
	EXPECT_EQ(m_Sim.FakeClientQueries(), 0);
	EXPECT_TRUE(asked.count("cl_interp"));
	EXPECT_TRUE(asked.count("sv_gravity"));
}

// A full white-out blinds until the event's time plus the duration less
// 1.8 s; any other opacity leaves a running flash alone.
TEST_P(SrcHandlerTest, FlashRules)
{
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int enemy = Join("enemy", TEAM_CT);
	m_Sim.SetOrigin(enemy, 0.0f, 100.0f, 0.0f);
	m_Sim.RunFrame();
	auto blinded = [&] {
		m_Sim.RunFrame();
		return !m_Sim.WasSentLastFrame(viewer, enemy);
	};
	ASSERT_FALSE(blinded());

	// One flash after the other, each with the viewer's state after it.
	struct Step
	{
		const char* pszWhat;
		float flDuration;
		float flMaxAlpha;
		bool bBlinded;
	} steps[] = {
		{ "1.8 s or less: no flash at all", 1.8f, 255.0f, false },
		{ "not fully white: nothing", 5.0f, 254.9f, false },
		{ "a full flash", 3.0f, 255.0f, true },
		{ "a partial flash leaves the running one alone", 0.5f, 128.0f, true },
		{ "a short full flash replaces it and ends it at once", 1.0f, 255.0f, false },
	};
	for (const Step& step : steps)
	{
		SCOPED_TRACE(step.pszWhat);
		ASSERT_TRUE(m_Sim.Flash(viewer, step.flDuration, step.flMaxAlpha));
		EXPECT_EQ(blinded(), step.bBlinded);
	}

	// The end: 3.0 - 1.8 = 1.2 s after the event.
	ASSERT_TRUE(m_Sim.Flash(viewer, 3.0f, 255.0f));
	float end = m_Sim.GetTime() + 1.2f;
	while (m_Sim.GetTime() + m_Sim.GetConfig().flFrameTime < end - 0.005f)
		ASSERT_TRUE(blinded()) << "at " << m_Sim.GetTime();
	m_Sim.RunFrames(2);
	EXPECT_FALSE(blinded());
}

// A slot's flash ends with its player: the next one in it, put in while
// the last one's flash would still run, sees his enemies at once.
TEST_P(SrcHandlerTest, NewcomerInAFlashedPlayersSlotSeesAtOnce)
{
	LoadAndStart();
	int flashed = Join("flashed", TEAM_T);
	int enemy = Join("enemy", TEAM_CT);
	m_Sim.SetOrigin(enemy, 0.0f, 100.0f, 0.0f);
	m_Sim.RunFrame();
	ASSERT_TRUE(m_Sim.Flash(flashed, 30.0f, 255.0f));
	m_Sim.RunFrame();
	ASSERT_FALSE(m_Sim.WasSentLastFrame(flashed, enemy));
	ASSERT_TRUE(m_Sim.DisconnectClient(flashed));
	int newcomer = Join("newcomer", TEAM_T);
	ASSERT_EQ(newcomer, flashed);
	m_Sim.RunFrame();
	EXPECT_TRUE(m_Sim.WasSentLastFrame(newcomer, enemy));
}

// A query is the asked player's: the slot's next player sending the answer
// to it is heard by nobody, as an answer nobody asked for.
TEST_P(SrcHandlerTest, AnswerToTheSlotsLastPlayerCountsForNobody)
{
	LoadAndStart();
	int first = Join("first");
	int cookie = -1;
	for (int frame = 0; frame < CVAR_PASS_FRAMES && cookie < 0; frame++)
	{
		m_Sim.RunFrame();
		for (const SrcCvarQuery& query : m_Sim.CvarQueries())
			if (query.iSlot == first && query.strName == "mat_wireframe")
				cookie = query.iCookie;
	}
	ASSERT_GE(cookie, 0);
	// He goes before his answer comes.
	ASSERT_TRUE(m_Sim.DisconnectClient(first));
	int next = Join("next");
	ASSERT_EQ(next, first);
	m_Sim.InjectCvarAnswer(next, cookie, "mat_wireframe", "1");
	m_Sim.RunFrames(3);
	int delivered = 0;
	for (const SrcCvarAnswer& answer : m_Sim.CvarAnswers())
		delivered += answer.iSlot == next && answer.iCookie == cookie ? 1 : 0;
	EXPECT_EQ(delivered, 1);
	EXPECT_TRUE(m_Sim.ChatLines().empty());
	EXPECT_TRUE(m_Sim.Kicks().empty());
}

// A relay that is a fake client has no net channel; as the target of the
// wall check its ping reads as 0.
TEST_P(SrcHandlerTest, FakeRelayBehindAWall)
{
	LoadAndStart();
	ASSERT_GE(m_Sim.AddWorldBox(Vector{ 200.0f, -300.0f, -1000.0f }, Vector{ 300.0f, 300.0f, 1000.0f }), 0);
	int viewer = Join("viewer", TEAM_T);
	SrcClientDesc desc;
	desc.strName = "relay";
	desc.bFake = true;
	desc.bHLTV = true;
	int relay = m_Sim.ConnectClient(desc);
	ASSERT_NE(relay, 0);
	m_Sim.SetTeam(relay, TEAM_CT);
	m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(relay, 500.0f, 0.0f, 0.0f);
	m_Sim.RunFrames(3);
	EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, relay));
}

VRL_BOTH_LOADERS(SrcHandlerTest);

// A game whose player class lacks either flash property: every
// "player_blind" is ignored.
TEST_P(SrcHandlerTest, GameWithoutTheFlashPropertiesIgnoresFlashes)
{
	const SrcGameSetup setups[] = {
		{ true, true, false },
		{ true, false, true },
		{ false, true, true },
	};
	for (const SrcGameSetup& setup : setups)
	{
		SrcSimConfig config = Config(Loader());
		config.Game = setup;
		LoadAndStart(config);
		int viewer = Join("viewer", TEAM_T);
		int enemy = Join("enemy", TEAM_CT);
		m_Sim.SetOrigin(enemy, 0.0f, 100.0f, 0.0f);
		ASSERT_TRUE(m_Sim.Flash(viewer, 5.0f, 255.0f));
		m_Sim.RunFrames(3);
		EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, enemy));
	}
}

} // namespace
