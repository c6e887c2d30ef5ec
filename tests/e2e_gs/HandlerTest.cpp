// The game-library handlers and the screen-fade watch as the engine drives
// them: what reaches the core, what reaches the game, and in which order.

#include "ShimFixture.h"

#include <algorithm>

namespace
{
const int DLL_CLIENT_COMMAND = GS_DLL_POS(pfnClientCommand);
const int DLL_ADD_TO_FULL_PACK = GS_DLL_POS(pfnAddToFullPack);
const int NEWDLL_CVAR_VALUE2 = GS_NEWDLL_POS(pfnCvarValue2);

bool Contains(const std::vector<int>& list, int value)
{
	return std::find(list.begin(), list.end(), value) != list.end();
}
} // namespace

TEST_F(ShimTest, SecondMapStartChangesNothing)
{
	LoadAndStart();
	int a = Join("a");
	m_Sim.RunFrames(3);
	const cvar_t* version = m_Sim.FindCvar("vorlin_version");
	ASSERT_NE(version, nullptr);
	std::vector<std::string> commands = LibraryCommands();
	const std::vector<std::string> expected = { "vorlin", "vrl_listcvars", "vrl_registercvar", "vrl_removecvar",
		"vrl_wh", "vrl_antinoflash", "vrl_cvarcheck", "showheadrev", "vrl_rcon" };
	EXPECT_EQ(commands, expected);
	m_Sim.ServerConsole("vrl_wh 0");

	ASSERT_TRUE(m_Sim.StartMap("de_e2e2"));
	m_Sim.RunFrames(3);
	EXPECT_EQ(m_Sim.FindCvar("vorlin_version"), version);
	EXPECT_STREQ(version->string, "1.4.1.2b");
	EXPECT_EQ(version->flags, FCVAR_SERVER | FCVAR_SPONLY);
	EXPECT_EQ(LibraryCommands(), expected);
	// The default table was registered once; module states survive.
	EXPECT_EQ(CountConsole("[VRL]Added: cl_lc 1"), 1);
	m_Sim.ServerConsole("vrl_wh");
	EXPECT_EQ(CountConsole("[VRL] AntiWallhack is disabled"), 1);
	// Both map starts reached the game.
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnServerActivate)), 2);
	// The player who stayed is still known to the core.
	m_Sim.ClientCommand(a, "vorlin url");
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, DLL_CLIENT_COMMAND), 0);
}

// An answer without a value is no answer: not the number 0, not announced.
TEST_F(ShimTest, CvarAnswersReachTheCoreOnlyWithAValue)
{
	LoadAndStart();
	int a = Join("a");
	m_Sim.ServerConsole("vrl_registercvar e2e_rate 1.5 0");
	struct Case
	{
		const char* pszValue;
		bool bAnnounced; // a violation of "e2e_rate 1.5", shown with the whole text
	} cases[] = {
		{ "Bad CVAR request", false },
		{ "Bad Player", false },
		// A client's refusals, as Xash3D's gives them, are no value either.
		{ "CVAR is privileged", false },
		{ "CVAR is server-only", false },
		{ "CVAR is protected", false },
		{ "CVAR is protected too", true },
		{ "bad", false },
		{ "BAD", false },
		{ "bAd value", false },
		{ "1.5abc", false }, // the number in front counts
		{ "1.50", false },
		{ "1.4abc", true },
		{ "abc", true }, // no number: 0
		{ "ba", true },  // too short to be "bad"
		{ "", true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszValue);
		m_Sim.SetClientCvar(a, "e2e_rate", c.pszValue);
		m_Sim.ClearRecords();
		ASSERT_TRUE(RunUntilAnswered(a, "e2e_rate"));
		std::string line = std::string("[Vorlin] a uses \"e2e_rate ") + c.pszValue + "\"";
		EXPECT_EQ(CountChatLines(line), c.bAnnounced ? 1 : 0);
		EXPECT_EQ(m_Sim.ChatLines().size(), c.bAnnounced ? 1u : 0u);
	}
	// Answers without a name or a value are dropped.
	const edict_t* edict = m_Sim.GetEdict(a);
	m_Sim.ClearRecords();
	m_Sim.NewGameTable().pfnCvarValue2(edict, 0, nullptr, "2");
	m_Sim.NewGameTable().pfnCvarValue2(edict, 0, "e2e_rate", nullptr);
	m_Sim.NewGameTable().pfnCvarValue2(nullptr, 0, "e2e_rate", "2");
	EXPECT_TRUE(m_Sim.ChatLines().empty());
	// No answer is passed to the game.
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_NEWDLL, NEWDLL_CVAR_VALUE2), 0);
}

// The engine answers a query to an entity that is no client itself, inside
// the call, with "Bad Player". Here the library holds a player the engine
// does not (the game's put-in-server entry called for a free slot): that
// answer is the query's one answer, and no value, so a later answer to the
// same query is nobody's.
TEST_F(ShimTest, TheEnginesAnswerInsideTheQueryIsItsOneAnswer)
{
	LoadAndStart();
	Join("a");
	const int ghost = 5;
	ASSERT_FALSE(m_Sim.IsConnected(ghost));
	edict_t* edict = m_Sim.GetEdict(ghost);
	m_Sim.GameTable().pfnClientPutInServer(edict);
	int requestId = -1;
	for (int frame = 0; frame < 100 && requestId < 0; frame++)
	{
		m_Sim.RunFrame();
		for (const SimCvarQuery& query : m_Sim.CvarQueries())
			if (query.iSlot == ghost && query.strName == "gl_monolights")
				requestId = query.iRequestId;
	}
	ASSERT_GE(requestId, 0);
	EXPECT_GT(CountConsole("QueryClientCvarValue2: not a client"), 0);
	m_Sim.ClearRecords();
	m_Sim.NewGameTable().pfnCvarValue2(edict, requestId, "gl_monolights", "1");
	EXPECT_TRUE(m_Sim.ChatLines().empty());
}

// Two bad answers that arrive in one frame, before the first kick has run,
// give one kick line: the engine would carry out a second one on the slot
// the first emptied. Nor is he asked anything after the first.
TEST_F(ShimTest, TwoBadAnswersBeforeTheKickRanGiveOneKick)
{
	LoadAndStart();
	int cheat = Join("cheat");
	int other = Join("other");
	m_Sim.ServerConsole("vrl_cvarcheck 1");
	m_Sim.SetClientCvar(cheat, "gl_picmip", "1");
	m_Sim.SetClientCvar(cheat, "gl_monolights", "1");
	// The check asks gl_picmip, then gl_monolights on the next frame; the
	// first answer takes one frame longer, so both come in one frame.
	m_Sim.SetClientAnswerDelay(cheat, 20);
	size_t seen = 0;
	int askedAt = -1;
	for (int frame = 0; frame < 1000 && askedAt < 0; frame++)
	{
		m_Sim.RunFrame();
		const std::vector<SimCvarQuery>& queries = m_Sim.CvarQueries();
		for (; seen < queries.size(); seen++)
			if (queries[seen].iSlot == cheat && queries[seen].strName == "gl_picmip")
				askedAt = queries[seen].iFrame;
	}
	ASSERT_GE(askedAt, 0);
	m_Sim.SetClientAnswerDelay(cheat, 19);
	m_Sim.RunFrames(30);
	int answeredAt[2] = { -1, -1 };
	for (const SimCvarAnswer& answer : m_Sim.CvarAnswers())
		if (answer.iSlot == cheat && (answer.strName == "gl_picmip" || answer.strName == "gl_monolights"))
			answeredAt[answer.strName == "gl_picmip" ? 0 : 1] = answer.iFrame;
	ASSERT_EQ(answeredAt[0], askedAt + 20);
	ASSERT_EQ(answeredAt[1], answeredAt[0]);

	int kickLines = 0;
	for (const std::string& text : m_Sim.ServerCommandTexts())
		kickLines += text.compare(0, 5, "kick ") == 0 ? 1 : 0;
	EXPECT_EQ(kickLines, 1);
	ASSERT_EQ(m_Sim.Kicks().size(), 1u);
	EXPECT_EQ(m_Sim.Kicks()[0].iSlot, cheat);
	EXPECT_EQ(m_Sim.Kicks()[0].strName, "cheat");
	for (const SimCvarQuery& query : m_Sim.CvarQueries())
		EXPECT_FALSE(query.iSlot == cheat && query.iFrame >= answeredAt[0]) << query.strName << " at " << query.iFrame;
	EXPECT_FALSE(m_Sim.IsConnected(cheat));
	EXPECT_TRUE(m_Sim.IsInGame(other));
}

TEST_F(ShimTest, ClientCommandsGoToTheGameUnlessTheCoreAnswers)
{
	LoadAndStart();
	int inGame = Join("a");
	// Connected, but not yet put in the server: no record in use.
	int waiting = m_Sim.ConnectClient("b", "STEAM_0:0:2002", 0, false);
	ASSERT_GT(waiting, 0);
	struct Case
	{
		int iSlot;
		const char* pszLine;
		bool bToGame;
		const char* pszReply; // part of what the client is shown, or null
	} cases[] = {
		{ inGame, "vorlin version", false, VRL_E2E_VERSION_REPLY },
		{ inGame, "vorlin", false, "Commands:\nversion\nauthor\nurl\nshow\ncvars" },
		{ inGame, "vorlin show", false, "AntiWH: 1" },
		{ inGame, "vorlin cvars", false, "Blocked CVars" },
		{ inGame, "Vorlin version", true, nullptr },
		{ inGame, "say vorlin", true, nullptr },
		{ waiting, "vorlin version", true, nullptr },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszLine);
		m_Sim.ClearRecords();
		m_Sim.ClearGameCalls();
		m_Sim.ClientCommand(c.iSlot, c.pszLine);
		EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, DLL_CLIENT_COMMAND, c.iSlot), c.bToGame ? 1 : 0);
		if (c.pszReply)
		{
			EXPECT_TRUE(ClientWasPrinted(c.iSlot, c.pszReply));
		}
		else
		{
			EXPECT_TRUE(m_Sim.ClientPrints().empty());
		}
	}
}

// A fully flashed viewer is given no player; every other entity still goes
// to the game's own packing, and a withheld player never reaches it.
TEST_F(ShimTest, AddToFullPackWithholdsPlayersWithoutAskingTheGame)
{
	LoadAndStart();
	int viewer = Join("viewer");
	int other = Join("other");
	int knife = m_Sim.CreateEntity("weapon_knife");
	ASSERT_GT(knife, 0);
	m_Sim.SetOrigin(other, 100.0f, 0.0f, 0.0f);
	m_Sim.RunFrame();
	ASSERT_TRUE(m_Sim.WasSentLastFrame(viewer, other));

	ASSERT_TRUE(m_Sim.Flash(viewer, 0, 4 * GS_SCREENFADE_UNITS, 255));
	m_Sim.ClearGameCalls();
	m_Sim.RunFrame();
	EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, other));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(other, viewer));
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, DLL_ADD_TO_FULL_PACK, other, viewer), 0);
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, DLL_ADD_TO_FULL_PACK, viewer, other), 1);
	// The viewer's own entity and the knife still come from the game.
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, DLL_ADD_TO_FULL_PACK, viewer, viewer), 1);
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, DLL_ADD_TO_FULL_PACK, knife, viewer), 1);
	ASSERT_FALSE(m_Sim.PackRecords().empty());
	for (const SimPackRecord& record : m_Sim.PackRecords())
	{
		if (record.iViewer == viewer)
		{
			EXPECT_TRUE(Contains(record.SentEntities, knife));
		}
	}
}

// The disconnect reaches the core while the record is still filled: the
// departing player's query cycle ends with him, so the next occupant of the
// slot is not asked the rest of it.
TEST_F(ShimTest, DisconnectEndsThePlayersQueryCycle)
{
	LoadAndStart();
	int a = Join("a");
	m_Sim.RunFrames(4); // the cycle starts, a few variables are asked
	auto cvarQueries = [&](int slot) {
		int count = 0;
		for (const SimCvarQuery& query : m_Sim.CvarQueries())
			if (query.iSlot == slot && query.strName != "ex_interp")
				count++;
		return count;
	};
	ASSERT_GT(cvarQueries(a), 0);

	m_Sim.ClearGameCalls();
	ASSERT_TRUE(m_Sim.DisconnectClient(a));
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnClientDisconnect), a), 1);
	int b = m_Sim.ConnectClient("b", "STEAM_0:0:2002", a);
	ASSERT_EQ(b, a);
	m_Sim.ClearRecords();
	m_Sim.RunFrames(20); // well within the 4.4 s until the slot's next cycle
	EXPECT_EQ(cvarQueries(b), 0);
}

// An entry removed while a player's query cycle runs is not asked any more:
// the cycle counts down over the table as it stands.
TEST_F(ShimTest, RemovedEntryIsNotAskedByTheRunningCycle)
{
	LoadAndStart();
	m_Sim.ServerConsole("vrl_registercvar zz_extra 1 0");
	int a = Join("a");
	m_Sim.SetClientCvar(a, "zz_extra", "2");
	m_Sim.RunFrame(); // the cycle starts at the last position, zz_extra's
	m_Sim.ClearRecords();
	m_Sim.ServerConsole("vrl_listcvars");
	ASSERT_EQ(CountConsole("[14] zz_extra 1 0"), 1);
	m_Sim.ServerConsole("vrl_removecvar 14");
	m_Sim.RunFrames(20);
	std::vector<std::string> asked;
	for (const SimCvarQuery& query : m_Sim.CvarQueries())
		if (query.iSlot == a && query.strName != "ex_interp")
			asked.push_back(query.strName);
	ASSERT_EQ(asked.size(), 14u);
	EXPECT_EQ(asked.front(), "texgamma");
	EXPECT_EQ(asked.back(), "cl_lc");
	EXPECT_TRUE(m_Sim.ChatLines().empty());
}

struct FadeCase
{
	const char* pszName;
	int iHoldTime;
	int iAlpha;
	bool bToViewer;   // false: a fade without a receiver
	float flFlashEnd; // until when the viewer gets no player; 0: not at all
};

// Shown as the case name in test listings.
void PrintTo(const FadeCase& c, std::ostream* os)
{
	*os << c.pszName;
}

class ShimFadeTest : public ShimTest, public ::testing::WithParamInterface<FadeCase>
{
};

// The fade is written at server time 100.0 while an earlier flash of the
// viewer still runs until 160.0. A full flash hides every other player from
// its receiver for the hold time, counted from the write; any other fade to
// him ends the flash at once.
TEST_P(ShimFadeTest, FlashEndFollowsTheMessage)
{
	const FadeCase& c = GetParam();
	LoadAndStart();
	int viewer = Join("viewer");
	int other = Join("other");
	m_Sim.SetOrigin(other, 100.0f, 0.0f, 0.0f);
	m_Sim.RunFrame();
	ASSERT_TRUE(m_Sim.WasSentLastFrame(viewer, other));

	m_Sim.SetTime(100.0f);
	ASSERT_TRUE(m_Sim.Flash(viewer, 0, 60 * GS_SCREENFADE_UNITS, 255));
	ASSERT_TRUE(m_Sim.Flash(c.bToViewer ? viewer : 0, 0, c.iHoldTime, c.iAlpha));
	ASSERT_FALSE(m_Sim.ScreenFades().empty());
	EXPECT_TRUE(m_Sim.ScreenFades().back().bComplete);

	for (float frameTime : { 100.01f, 100.48f, 100.52f, 100.98f, 101.02f, 101.5f })
	{
		SCOPED_TRACE(frameTime);
		m_Sim.SetTime(frameTime - m_Sim.GetConfig().flFrameTime);
		m_Sim.RunFrame();
		bool hidden = frameTime < c.flFlashEnd;
		EXPECT_EQ(m_Sim.WasSentLastFrame(viewer, other), !hidden);
		EXPECT_TRUE(m_Sim.WasSentLastFrame(other, viewer));
	}
}

INSTANTIATE_TEST_SUITE_P(Fade, ShimFadeTest,
	::testing::Values(
		FadeCase{ "FullOneSecond", GS_SCREENFADE_UNITS, 255, true, 101.0f },
		FadeCase{ "FullHalfSecond", GS_SCREENFADE_UNITS / 2, 251, true, 100.5f },
		FadeCase{ "Alpha250", GS_SCREENFADE_UNITS, 250, true, 0.0f },
		FadeCase{ "HoldZero", 0, 255, true, 0.0f },
		FadeCase{ "NoReceiver", GS_SCREENFADE_UNITS, 255, false, 160.0f }),
	[](const ::testing::TestParamInfo<FadeCase>& p) { return std::string(p.param.pszName); });
