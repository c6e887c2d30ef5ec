// What a server administrator sees of the shim in front of the mod: players
// withheld behind walls and while flashed, the cvar check's announcements and
// kicks, the client command, the rcon lock and the console switches.

#include "ShimFixture.h"

#include <algorithm>

namespace
{
bool OnlySelfSent(const CGoldSrcSim& sim, int viewer)
{
	std::vector<int> sent = sim.LastSentPlayers(viewer);
	return sent.size() == 1 && sent[0] == viewer;
}
} // namespace

struct WallCase
{
	const char* pszName;
	const char* pszCommand; // run before the test, or null
	int iTargetTeam;
	bool bWithheld;
};

// Shown as the case name in test listings.
void PrintTo(const WallCase& c, std::ostream* os)
{
	*os << c.pszName;
}

class ShimWallTest : public ShimTest, public ::testing::WithParamInterface<WallCase>
{
};

TEST_P(ShimWallTest, PlayerBehindAWall)
{
	const WallCase& c = GetParam();
	LoadAndStart();
	BuildWall(m_Sim);
	int viewer = Join("viewer", TEAM_T);
	int target = Join("target", c.iTargetTeam);
	m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(target, 500.0f, 0.0f, 0.0f);
	if (c.pszCommand)
		m_Sim.ServerConsole(c.pszCommand);

	for (int frame = 0; frame < 2 * SWEEP_FRAMES; frame++)
	{
		m_Sim.RunFrame();
		ASSERT_EQ(m_Sim.WasSentLastFrame(viewer, target), !c.bWithheld) << "frame " << frame;
		ASSERT_EQ(m_Sim.WasSentLastFrame(target, viewer), !c.bWithheld) << "frame " << frame;
	}

	// Out of cover: sent again within a sweep of the pair memory, and from
	// then on in every frame.
	m_Sim.SetOrigin(target, 500.0f, 600.0f, 0.0f);
	int frames = 0;
	while (!m_Sim.WasSentLastFrame(viewer, target) && frames < SWEEP_FRAMES)
	{
		m_Sim.RunFrame();
		frames++;
	}
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, target)) << "still withheld after " << frames << " frames";
	for (int frame = 0; frame < SWEEP_FRAMES; frame++)
	{
		m_Sim.RunFrame();
		ASSERT_TRUE(m_Sim.WasSentLastFrame(viewer, target)) << "frame " << frame;
		ASSERT_TRUE(m_Sim.WasSentLastFrame(target, viewer)) << "frame " << frame;
	}
}

INSTANTIATE_TEST_SUITE_P(Wall, ShimWallTest,
	::testing::Values(
		WallCase{ "Enemy", nullptr, TEAM_CT, true },
		WallCase{ "Teammate", nullptr, TEAM_T, false },
		WallCase{ "CheckOff", "vrl_wh 0", TEAM_CT, false }),
	[](const ::testing::TestParamInfo<WallCase>& p) { return std::string(p.param.pszName); });

struct FlashCase
{
	const char* pszName;
	const char* pszCommand;
	bool bWithheld;
};

// Shown as the case name in test listings.
void PrintTo(const FlashCase& c, std::ostream* os)
{
	*os << c.pszName;
}

class ShimFlashTest : public ShimTest, public ::testing::WithParamInterface<FlashCase>
{
};

TEST_P(ShimFlashTest, FlashedViewerReceivesNobodyUntilTheFlashEnds)
{
	const FlashCase& c = GetParam();
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int mate = Join("mate", TEAM_T);
	int enemy = Join("enemy", TEAM_CT);
	m_Sim.SetOrigin(mate, 100.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(enemy, 0.0f, 100.0f, 0.0f);
	if (c.pszCommand)
		m_Sim.ServerConsole(c.pszCommand);
	m_Sim.RunFrame();
	ASSERT_EQ(m_Sim.LastSentPlayers(viewer).size(), 3u);

	// Half a second of full flash, written by the game.
	float flashEnd = m_Sim.GetTime() + 0.5f;
	ASSERT_TRUE(m_Sim.Flash(viewer, GS_SCREENFADE_UNITS, GS_SCREENFADE_UNITS / 2, 255));
	int frames = 0;
	while (m_Sim.GetTime() + m_Sim.GetConfig().flFrameTime < flashEnd - 0.005f && frames < 200)
	{
		m_Sim.RunFrame();
		frames++;
		ASSERT_EQ(OnlySelfSent(m_Sim, viewer), c.bWithheld) << "at " << m_Sim.GetTime();
		// The others still see everybody.
		ASSERT_EQ(m_Sim.LastSentPlayers(mate).size(), 3u);
	}
	EXPECT_GT(frames, 40);
	m_Sim.RunFrames(2);
	EXPECT_EQ(m_Sim.LastSentPlayers(viewer).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Flash, ShimFlashTest,
	::testing::Values(
		FlashCase{ "CheckOn", nullptr, true },
		FlashCase{ "CheckOff", "vrl_antinoflash 0", false }),
	[](const ::testing::TestParamInfo<FlashCase>& p) { return std::string(p.param.pszName); });

// Names and answers come from clients: the chat shows them as they are,
// never reading a "%" or a "#" in them.
TEST_F(ShimTest, ForbiddenCvarIsAnnouncedLiterally)
{
	LoadAndStart();
	struct Case
	{
		const char* pszPlayer;
		const char* pszValue;
	} cases[] = {
		{ "plain", "2" },
		{ "100%s%n", "3%d%s" },
		{ "#Cstrike_Chat_All", "1#Game_idle_kick" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszPlayer);
		int slot = Join(c.pszPlayer);
		m_Sim.SetClientCvar(slot, "gl_picmip", c.pszValue);
	}
	// One whole query cycle of the 14 checked variables and the answers.
	m_Sim.RunFrames(20);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszPlayer);
		std::string text = std::string("[Vorlin] ") + c.pszPlayer + " uses \"gl_picmip " + c.pszValue + "\"";
		EXPECT_EQ(CountChatLines(text), 1);
		int messages = 0;
		for (const SimTextMessage& message : m_Sim.TextMessages())
		{
			if (message.Strings.size() == 2 && message.Strings[1] == text)
			{
				messages++;
				EXPECT_EQ(message.iReceiver, 0);
				EXPECT_EQ(message.iDest, HUD_PRINTTALK);
				EXPECT_EQ(message.Strings[0], "%s");
			}
		}
		EXPECT_EQ(messages, 1);
	}
	// The answers passed nobody's kick, and the binding's own chat messages
	// never passed the screen-fade watch's counting.
	EXPECT_TRUE(m_Sim.Kicks().empty());
}

// With kicks as the action, a forbidden answer becomes one kick command of
// the player, whatever quotes, semicolons or line ends the answer holds and
// wherever the 128-byte cut of the command falls.
TEST_F(ShimTest, ForbiddenCvarKicksWithOneCommand)
{
	const std::string longTail(150, 'x');
	struct Case
	{
		const char* pszName;
		std::string strValue;
	} cases[] = {
		{ "plain", "2" },
		{ "quotes", "2\" \"quit" },
		{ "semicolons", "2;quit;rcon_password x" },
		{ "line ends", "2\nquit\r\nsay pwned" },
		{ "cut inside", "2\";" + longTail + "\"" },
		{ "cut at the end", "2" + std::string(96, 'y') + "\";quit" },
	};
	LoadAndStart();
	m_Sim.SetCvar("rcon_password", "secret");
	m_Sim.ServerConsole("vrl_cvarcheck 1");
	std::vector<int> slots;
	for (const Case& c : cases)
	{
		int slot = Join(c.pszName);
		m_Sim.SetClientCvar(slot, "gl_picmip", c.strValue.c_str());
		slots.push_back(slot);
	}
	m_Sim.RunFrames(24);

	ASSERT_EQ(m_Sim.Kicks().size(), sizeof(cases) / sizeof(cases[0]));
	std::vector<SimExecutedCommand> commands = BufferCommands();
	ASSERT_EQ(commands.size(), m_Sim.Kicks().size());
	for (size_t i = 0; i < commands.size(); i++)
	{
		SCOPED_TRACE(commands[i].strLine);
		ASSERT_EQ(commands[i].Words.size(), 3u);
		EXPECT_EQ(commands[i].Words[0], "kick");
		const SimKick& kick = m_Sim.Kicks()[i];
		EXPECT_EQ(commands[i].Words[1], "#" + std::to_string(kick.iUserId));
		EXPECT_EQ(kick.strReason, commands[i].Words[2]);
		EXPECT_EQ(kick.strReason.rfind("Detected: gl_picmip 2", 0), 0u);
		// Only the reason's own ";allowed:" remains: the answer's are gone.
		EXPECT_EQ(kick.strReason.find_first_of("\"\r\n"), std::string::npos);
		EXPECT_LE(std::count(kick.strReason.begin(), kick.strReason.end(), ';'), 1);
		// The whole reason stands inside its quotes, the closing one included.
		EXPECT_EQ(commands[i].strLine, "kick #" + std::to_string(kick.iUserId) + " \"" + kick.strReason + "\"");
		EXPECT_LE(commands[i].strLine.size() + 1, 127u);
	}
	for (int slot : slots)
	{
		EXPECT_FALSE(m_Sim.IsConnected(slot)) << slot;
	}
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), "secret");
	EXPECT_TRUE(m_Sim.ChatLines().empty());
}

TEST_F(ShimTest, RconLockPutsThePasswordBack)
{
	// Quotes and semicolons in the password itself must come back exactly.
	const char* original = "se cr\"et;quit";
	Load(DefaultConfig());
	m_Sim.SetCvar("rcon_password", original);
	ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
	m_Sim.RunFrame(); // the first frame takes the password

	// Not armed: the password may change.
	m_Sim.SetCvar("rcon_password", "changed");
	m_Sim.RunFrames(2);
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), "changed");
	EXPECT_EQ(CountConsole("[VRL] Restored RconPassword"), 0);

	m_Sim.ServerConsole("vrl_rcon 1");
	m_Sim.RunFrame();
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), original);
	EXPECT_EQ(CountConsole("[VRL] Restored RconPassword"), 1);

	m_Sim.ServerConsole("rcon_password Secret");
	m_Sim.RunFrames(3);
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), original);
	EXPECT_EQ(CountConsole("[VRL] Restored RconPassword"), 2);

	m_Sim.ServerConsole("vrl_rcon 0");
	EXPECT_TRUE(m_Sim.ConsoleContains("[VRL] You can't turn RconLock off while running."));
	// Nothing of the password ran as a command.
	EXPECT_TRUE(BufferCommands().empty());
	for (const SimExecutedCommand& command : m_Sim.ExecutedCommands())
	{
		EXPECT_NE(command.Words.empty() ? std::string() : command.Words[0], "quit");
	}
}

TEST_F(ShimTest, ConsoleCommandsSwitchTheModules)
{
	LoadAndStart();
	struct Case
	{
		const char* pszCommand;
		const char* pszShown;
	} cases[] = {
		{ "vrl_wh", "[VRL] AntiWallhack is enabled" },
		{ "vrl_wh 0", nullptr },
		{ "vrl_wh", "[VRL] AntiWallhack is disabled" },
		{ "vrl_antinoflash 0", nullptr },
		{ "vrl_antinoflash", "[VRL] AntiNoFlash is disabled" },
		{ "vrl_cvarcheck", "[VRL] CvarCheck is enabled" },
		{ "vrl_cvarcheck 0", nullptr },
		{ "vrl_cvarcheck", "[VRL] CvarCheck is disabled" },
		{ "vrl_rcon", "[VRL] RconLock is disabled" },
		{ "vorlin version", VRL_E2E_VERSION_REPLY },
		{ "vrl_listcvars", "[0] cl_lc 1 0" },
		{ "showheadrev", "Your revision: 1728\nHeadRevision: 0" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszCommand);
		m_Sim.ClearRecords();
		m_Sim.ServerConsole(c.pszCommand);
		if (c.pszShown)
		{
			EXPECT_TRUE(m_Sim.ConsoleContains(c.pszShown)) << m_Sim.ConsoleText();
		}
		else
		{
			EXPECT_EQ(m_Sim.ConsoleText().find("[VRL]"), std::string::npos) << m_Sim.ConsoleText();
		}
	}
	// Switched off, the check announces nothing.
	int slot = Join("a");
	m_Sim.SetClientCvar(slot, "gl_picmip", "4");
	m_Sim.RunFrames(20);
	EXPECT_TRUE(m_Sim.ChatLines().empty());
	EXPECT_TRUE(m_Sim.Kicks().empty());
}
