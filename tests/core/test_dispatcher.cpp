#include "CoreFixture.h"

#include "CPlayerManager.h"

#include <math.h>
#include <string.h>

namespace
{

class DispatcherTest : public CoreTest
{
protected:
	void SetUp() override
	{
		StartCore(8);
		// A wall between x = -8 and 8; team 1 west of it, team 2 east.
		Server().AddWall(-8, -1000, -100, 8, 1000, 300);
	}

	TestClient At(const char* name, int team, float x, const char* auth = "STEAM_0:0:1")
	{
		TestClient c;
		c.pszName = name;
		c.pszAuthId = auth;
		c.iTeam = team;
		c.vecOrigin[0] = x;
		return c;
	}
};

TEST_F(DispatcherTest, InitRegistersTheNineCommandsInOrder)
{
	const std::vector<std::string> expected = { "vorlin", "vrl_listcvars", "vrl_registercvar", "vrl_removecvar",
		"vrl_wh", "vrl_antinoflash", "vrl_cvarcheck", "showheadrev", "vrl_rcon" };
	EXPECT_EQ(Server().m_RegisteredOrder, expected);
	EXPECT_TRUE(Core().m_AntiWallhack.IsEnabled());
	EXPECT_TRUE(Core().m_AntiNoFlash.IsEnabled());
	EXPECT_TRUE(Core().m_CvarBlock.IsEnabled());
	EXPECT_EQ(Core().m_CvarBlock.m_iAction, 2);
	EXPECT_FALSE(Core().m_UpdateSystem.IsEnabled());
	EXPECT_FALSE(Core().m_RconLock.IsEnabled());
}

// Each row sets up a pair where the named test and a later one disagree, so
// the answer shows which of them ran first.
struct TransmitCase
{
	const char* pszName;
	void (*setup)(CTestServer& server, CVorlin& core);
	int iViewer;
	int iEntity;
	bool bSend;
};

void Nothing(CTestServer&, CVorlin&)
{
}

void ViewerIsBotAndTargetIsBot(CTestServer& server, CVorlin&)
{
	server.GetPlayer(1)->m_bIsBot = true; // bot viewer decides before bot target
	server.GetPlayer(3)->m_bIsBot = true;
}

void ViewerIsSpectatorAndBot(CTestServer& server, CVorlin&)
{
	server.GetPlayer(1)->m_bIsBot = true; // bot viewer decides before spectator
	server.GetEdict(1)->bSpectator = true;
}

void ViewerSpectatorAndFlashed(CTestServer& server, CVorlin& core)
{
	server.GetEdict(1)->bSpectator = true; // spectator decides before flash
	core.OnPlayerFlash(server.GetPlayer(1), server.GetTime() + 5);
}

void ViewerHltvAndFlashed(CTestServer& server, CVorlin& core)
{
	server.GetPlayer(1)->m_bIsHLTV = true;
	core.OnPlayerFlash(server.GetPlayer(1), server.GetTime() + 5);
}

void TargetBotBehindWallViewerFlashed(CTestServer& server, CVorlin& core)
{
	server.GetPlayer(3)->m_bIsBot = true; // a bot target decides before flash and wall
	core.OnPlayerFlash(server.GetPlayer(1), server.GetTime() + 5);
}

void ViewerFlashedTargetVisible(CTestServer& server, CVorlin& core)
{
	server.SetOrigin(3, -200, 300, 0); // same room, in plain sight
	core.OnPlayerFlash(server.GetPlayer(1), server.GetTime() + 5);
}

void DeadViewerWatchesTeammateOfTarget(CTestServer& server, CVorlin&)
{
	// Viewer 1 is dead, not solid and watches 4, who stands beside target 3.
	server.GetEdict(1)->bAlive = false;
	server.GetEdict(1)->bSolid = false;
	server.GetEdict(1)->iSpectated = 4;
}

void DeadSolidViewerKeepsOwnView(CTestServer& server, CVorlin&)
{
	server.GetEdict(1)->bAlive = false;
	server.GetEdict(1)->iSpectated = 4;
}

void DeadViewerWatchesFlashedPlayer(CTestServer& server, CVorlin& core)
{
	server.SetOrigin(3, -200, 300, 0);
	server.GetEdict(1)->bAlive = false;
	server.GetEdict(1)->bSolid = false;
	server.GetEdict(1)->iSpectated = 2;
	core.OnPlayerFlash(server.GetPlayer(2), server.GetTime() + 5);
}

void DeadViewerWatchesTheTarget(CTestServer& server, CVorlin&)
{
	server.GetEdict(1)->bAlive = false;
	server.GetEdict(1)->bSolid = false;
	server.GetEdict(1)->iSpectated = 3;
}

void WallhackOff(CTestServer&, CVorlin& core)
{
	core.m_AntiWallhack.SetEnabled(false);
}

TEST_F(DispatcherTest, CheckTransmitDecidesInItsOrder)
{
	// Slots: 1 team 1 west, 2 team 1 west, 3 team 2 east, 4 team 2 east; 6 empty.
	const TransmitCase cases[] = {
		{ "entity 0 is not a player", Nothing, 1, 0, true },
		{ "a negative entity", Nothing, 1, -3, true },
		{ "an entity above max clients", Nothing, 1, 9, true },
		{ "a free target slot", Nothing, 1, 6, true },
		{ "the viewer itself", Nothing, 1, 1, true },
		{ "an enemy behind the wall", Nothing, 1, 3, false },
		{ "a teammate", Nothing, 1, 2, true },
		{ "bot viewer before bot target", ViewerIsBotAndTargetIsBot, 1, 3, false },
		{ "bot viewer before spectator", ViewerIsSpectatorAndBot, 1, 2, false },
		{ "spectator before flash", ViewerSpectatorAndFlashed, 1, 3, true },
		{ "HLTV before flash", ViewerHltvAndFlashed, 1, 3, true },
		{ "bot target before flash", TargetBotBehindWallViewerFlashed, 1, 3, true },
		{ "flash before wall", ViewerFlashedTargetVisible, 1, 3, false },
		{ "dead viewer sees with the watched player", DeadViewerWatchesTeammateOfTarget, 1, 3, true },
		{ "dead but solid viewer keeps his own view", DeadSolidViewerKeepsOwnView, 1, 3, false },
		{ "watched player's flash blinds the dead viewer", DeadViewerWatchesFlashedPlayer, 1, 3, false },
		{ "watching the target itself", DeadViewerWatchesTheTarget, 1, 3, true },
		{ "wall check switched off", WallhackOff, 1, 3, true },
	};
	for (const TransmitCase& c : cases)
	{
		NewServer(8);
		m_pCore.reset(new CVorlin());
		StartCore(8);
		Server().AddWall(-8, -1000, -100, 8, 1000, 300);
		Join(1, At("w1", 1, -200));
		Join(2, At("w2", 1, -300));
		Join(3, At("e1", 2, 200));
		Join(4, At("e2", 2, 250));
		c.setup(Server(), Core());
		EXPECT_EQ(Core().CheckTransmit(Server().GetPlayer(c.iViewer), c.iEntity), c.bSend) << c.pszName;
	}
}

TEST_F(DispatcherTest, NullViewerAndFreeViewerAreSent)
{
	Join(3, At("e1", 2, 200));
	EXPECT_TRUE(Core().CheckTransmit(nullptr, 3));
	Join(1, At("w1", 1, -200));
	CPlayer* viewer = Server().GetPlayer(1);
	Server().Disconnect(1);
	EXPECT_TRUE(Core().CheckTransmit(viewer, 3));
}

TEST_F(DispatcherTest, FrameWorkRunsInOrderAfterTheFirstFrameSnapshot)
{
	Server().m_Cvars["rcon_password"] = "first";
	Join(1, At("w1", 1, -200));
	ASSERT_TRUE(Command({ "vrl_rcon", "1" })); // armed before the first frame
	Frame();
	// The first frame took the snapshot before the lock compared: nothing restored.
	EXPECT_TRUE(Server().m_SetCvarCalls.empty());
	// The anti-wallhack's interpolation query went out before the cvar check
	// started its cycle, in the same frame.
	ASSERT_FALSE(Server().m_Queries.empty());
	EXPECT_EQ(Server().m_Queries[0].strName, "ex_interp");
	EXPECT_EQ(Server().m_Queries[0].iRequestId, 1);

	Server().m_Cvars["rcon_password"] = "second";
	Frame();
	ASSERT_EQ(Server().m_SetCvarCalls.size(), 1u);
	EXPECT_EQ(Server().m_SetCvarCalls[0], "rcon_password first");
	// The snapshot is taken once per process, not again on later frames.
	Server().m_Cvars["rcon_password"] = "third";
	Frame();
	EXPECT_EQ(Server().m_Cvars["rcon_password"], "first");
}

TEST_F(DispatcherTest, LeaveEndsTheCvarCycleAndTheFlash)
{
	Join(1, At("w1", 1, -200));
	Frame(); // cycle starts
	Frame(); // first query of the cycle
	Core().OnPlayerFlash(Server().GetPlayer(1), Server().GetTime() + 10);
	Leave(1);
	EXPECT_EQ(Core().m_CvarBlock.m_piPending[1], -1);
	EXPECT_EQ(Core().m_AntiNoFlash.m_pflFlashEnd[1], 0.0f);
	Core().OnLeaveGame(nullptr);
	Core().OnJoinGame(nullptr);
	Core().OnPlayerFlash(nullptr, 5);
}

TEST_F(DispatcherTest, JoinClearsAFlashButDoesNotTouchTheCvarCheck)
{
	Core().m_AntiNoFlash.m_pflFlashEnd[2] = 99.0f;
	Core().m_CvarBlock.m_piPending[2] = 5;
	Join(2, At("w2", 1, -300));
	EXPECT_EQ(Core().m_AntiNoFlash.m_pflFlashEnd[2], 0.0f);
	EXPECT_EQ(Core().m_CvarBlock.m_piPending[2], 5);
}

// The prediction uses no more interpolation than an honest client can have,
// and the default for an answer no client can have.
TEST_F(DispatcherTest, InterpolationAnswerIsBoundedToWhatAClientCanHave)
{
	CPlayer* p = Join(1, At("w1", 1, -200));
	struct Case
	{
		float flAnswer;
		float flKept;
	} cases[] = {
		{ 0.0f, 0.0f },
		{ 0.05f, 0.05f },
		{ 0.1f, 0.1f },
		{ 0.5f, 0.1f },
		{ 3.0f, 0.1f },
		{ 1e30f, 0.1f },
		{ -0.01f, 0.1f },
		{ -1e30f, 0.1f },
		{ NAN, 0.1f },
		{ INFINITY, 0.1f },
		{ -INFINITY, 0.1f },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.flAnswer);
		p->m_flInterp = 0.07f;
		Core().OnCvarValue(p, "ex_interp", c.flAnswer, "x", true);
		EXPECT_FLOAT_EQ(p->m_flInterp, c.flKept);
	}
}

// The clock starts again with every map; a flash that began on the map
// before ends with it, also for a player whose join is not told again.
TEST_F(DispatcherTest, FlashEndsWithTheMapItBeganOn)
{
	CPlayer* p = Join(1, At("w1", 1, -200));
	Server().AdvanceTime(500.0f);
	Frame();
	Core().OnPlayerFlash(p, Server().GetTime() + 10.0f);
	Frame();
	EXPECT_TRUE(Core().m_AntiNoFlash.IsPlayerFlashed(p));
	Server().m_flTime = 1.0f;
	EXPECT_TRUE(Core().m_AntiNoFlash.IsPlayerFlashed(p)) << "before the new map's first frame";
	Frame();
	EXPECT_FALSE(Core().m_AntiNoFlash.IsPlayerFlashed(p));
	// A flash of the new map counts as on the first.
	Core().OnPlayerFlash(p, Server().GetTime() + 1.0f);
	Frame();
	EXPECT_TRUE(Core().m_AntiNoFlash.IsPlayerFlashed(p));
}

TEST_F(DispatcherTest, InterpolationAnswerGoesToThePlayerRecordOnly)
{
	CPlayer* p = Join(1, At("w1", 1, -200));
	Core().OnCvarValue(p, "ex_interp", 0.05f, "0.05", false);
	EXPECT_FLOAT_EQ(p->m_flInterp, 0.05f);
	// Not the interpolation variable: judged by the cvar check (announce).
	Core().OnCvarValue(p, "gl_monolights", 1.0f, "1", true);
	ASSERT_EQ(Server().m_Chat.size(), 1u);
	EXPECT_EQ(Server().m_Chat[0], "[Vorlin] w1 uses \"gl_monolights 1\"");
	// ok false reaches the cvar check unchanged, which ignores it.
	Core().OnCvarValue(p, "gl_monolights", 1.0f, "1", false);
	EXPECT_EQ(Server().m_Chat.size(), 1u);
	// Dropped: no player, or a player who left.
	Core().OnCvarValue(nullptr, "gl_monolights", 1.0f, "1", true);
	Server().Disconnect(1);
	Core().OnCvarValue(p, "gl_monolights", 1.0f, "1", true);
	EXPECT_EQ(Server().m_Chat.size(), 1u);
}

struct ClientCommandCase
{
	std::vector<std::string> words;
	bool bHandled;
	std::vector<std::string> reply;
};

TEST_F(DispatcherTest, ClientCommandVorlin)
{
	Core().m_CvarBlock.m_iCount = 2; // keep the cvars listing short
	const std::string list = "Commands:\nversion\nauthor\nurl\nshow\ncvars\n";
	const ClientCommandCase cases[] = {
		{ { "vorlin" }, true, { list } },
		{ { "vorlin", "Version" }, true, { list } },
		{ { "vorlin", "nonsense", "x" }, true, { list } },
		{ { "vorlin", "show" }, true, { "Enabled features:\nAntiWH: 1\nAntiNoflash: 1\nAntiSpeedhack: 1\nCVarBlock: 1\n" } },
		{ { "vorlin", "cvars" }, true, { "Blocked CVars\n", "cl_lc 1 0\n", "cl_lw 1 0\n" } },
		{ { "Vorlin" }, false, {} },
		{ { "say", "vorlin" }, false, {} },
	};
	Join(1, At("w1", 1, -200));
	for (const ClientCommandCase& c : cases)
	{
		Server().m_ClientConsole.clear();
		EXPECT_EQ(ClientCommand(1, c.words), c.bHandled) << c.words[0];
		EXPECT_EQ(Server().m_ClientConsole[1], c.reply) << c.words[0];
	}
}

TEST_F(DispatcherTest, ClientCommandVersionShowsTheStandaloneBuild)
{
	Join(1, At("w1", 1, -200));
	EXPECT_TRUE(ClientCommand(1, { "vorlin", "version" }));
	ASSERT_EQ(Server().m_ClientConsole[1].size(), 1u);
	const std::string& line = Server().m_ClientConsole[1][0];
	EXPECT_TRUE(IsVersionReply(line, "version 1.4.1.2b (rev1728) (STANDALONE)\n")) << line;
}

TEST_F(DispatcherTest, ClientCommandOfAFreeRecordIsSwallowedSilently)
{
	EXPECT_FALSE(Core().OnClientCommand(nullptr));
	CPlayer* p = Join(1, At("w1", 1, -200));
	Server().Disconnect(1);
	Server().SetArgs({ "vorlin", "show" });
	EXPECT_TRUE(Core().OnClientCommand(p));
	EXPECT_TRUE(Server().m_ClientConsole[1].empty());
}

TEST_F(DispatcherTest, ShowReflectsSwitchedModules)
{
	Join(1, At("w1", 1, -200));
	ASSERT_TRUE(Command({ "vrl_wh", "0" }));
	ClientCommand(1, { "vorlin", "show" });
	ASSERT_EQ(Server().m_ClientConsole[1].size(), 1u);
	EXPECT_NE(Server().m_ClientConsole[1][0].find("AntiWH: 0\n"), std::string::npos);
}

TEST_F(DispatcherTest, PauseAndUnPauseRestoreEveryModule)
{
	Core().m_RconLock.SetEnabled(true);
	Core().Pause();
	EXPECT_FALSE(Core().m_AntiWallhack.IsEnabled());
	EXPECT_FALSE(Core().m_RconLock.IsEnabled());
	Core().UnPause();
	EXPECT_TRUE(Core().m_AntiWallhack.IsEnabled());
	EXPECT_TRUE(Core().m_AntiNoFlash.IsEnabled());
	EXPECT_TRUE(Core().m_CvarBlock.IsEnabled());
	EXPECT_FALSE(Core().m_UpdateSystem.IsEnabled());
	EXPECT_TRUE(Core().m_RconLock.IsEnabled());
}

} // namespace
