// What a server administrator sees of vorlin_src, under either loader:
// players withheld behind walls and while flashed, the cvar check's
// announcements and kicks, the rcon lock and the console switches.

#include "SrcFixture.h"

#include <algorithm>

namespace
{

// A wall across the x axis between x 200 and 300.
void BuildWall(CSourceSim& sim)
{
	ASSERT_GE(sim.AddWorldBox(Vector{ 200.0f, -200.0f, -1000.0f }, Vector{ 300.0f, 200.0f, 1000.0f }), 0);
}

class SrcAdminTest : public CSrcTest
{
};

TEST_P(SrcAdminTest, EnemyBehindAWallIsWithheld)
{
	struct Case
	{
		const char* pszName;
		const char* pszCommand;
		int iTargetTeam;
		bool bWithheld;
	} cases[] = {
		{ "enemy", nullptr, TEAM_CT, true },
		{ "teammate", nullptr, TEAM_T, false },
		{ "check off", "vrl_wh 0", TEAM_CT, false },
	};
	LoadAndStart();
	BuildWall(m_Sim);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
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
		// Out of cover: sent again within a sweep of the pair memory.
		m_Sim.SetOrigin(target, 500.0f, 600.0f, 0.0f);
		m_Sim.RunFrames(SWEEP_FRAMES);
		for (int frame = 0; frame < SWEEP_FRAMES; frame++)
		{
			m_Sim.RunFrame();
			ASSERT_TRUE(m_Sim.WasSentLastFrame(viewer, target)) << "frame " << frame;
		}
		m_Sim.DisconnectClient(viewer);
		m_Sim.DisconnectClient(target);
		m_Sim.ServerConsole("vrl_wh 1");
	}
}

// "player_blind" with a full white-out blinds for its duration less 1.8 s,
// from the server time of the event.
TEST_P(SrcAdminTest, FlashedViewerReceivesNobodyUntilTheFlashEnds)
{
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int mate = Join("mate", TEAM_T);
	int enemy = Join("enemy", TEAM_CT);
	m_Sim.SetOrigin(mate, 100.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(enemy, 0.0f, 100.0f, 0.0f);
	m_Sim.RunFrame();
	ASSERT_EQ(m_Sim.LastSentPlayers(viewer).size(), 3u);

	float flashEnd = m_Sim.GetTime() + 2.3f - 1.8f;
	ASSERT_TRUE(m_Sim.Flash(viewer, 2.3f, 255.0f));
	int frames = 0;
	while (m_Sim.GetTime() + m_Sim.GetConfig().flFrameTime < flashEnd - 0.005f && frames < 200)
	{
		m_Sim.RunFrame();
		frames++;
		ASSERT_EQ(m_Sim.LastSentPlayers(viewer), std::vector<int>{ viewer }) << "at " << m_Sim.GetTime();
		ASSERT_EQ(m_Sim.LastSentPlayers(mate).size(), 3u);
	}
	EXPECT_GT(frames, 20);
	m_Sim.RunFrames(2);
	EXPECT_EQ(m_Sim.LastSentPlayers(viewer).size(), 3u);

	// Switched off, a flash withholds nobody.
	m_Sim.ServerConsole("vrl_antinoflash 0");
	ASSERT_TRUE(m_Sim.Flash(viewer, 3.0f, 255.0f));
	m_Sim.RunFrame();
	EXPECT_EQ(m_Sim.LastSentPlayers(viewer).size(), 3u);
}

// Names and answers come from clients: the chat shows them as they are,
// never reading a "%" or a "#" in them.
TEST_P(SrcAdminTest, ForbiddenCvarIsAnnouncedLiterally)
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
		int slot = Join(c.pszPlayer);
		m_Sim.SetClientCvar(slot, "mat_wireframe", c.pszValue);
	}
	m_Sim.RunFrames(CVAR_PASS_FRAMES);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszPlayer);
		std::string text = std::string("[Vorlin] ") + c.pszPlayer + " uses \"mat_wireframe " + c.pszValue + "\"";
		int lines = 0;
		for (const SrcChatLine& line : m_Sim.ChatLines())
		{
			if (line.strRendered != text)
				continue;
			lines++;
			EXPECT_EQ(line.iSender, 0);
			EXPECT_EQ(line.Recipients.size(), 3u);
		}
		EXPECT_EQ(lines, 1);
	}
	EXPECT_TRUE(m_Sim.Kicks().empty());
}

// With kicks as the action, a forbidden answer becomes one kick command of
// the player, whatever quotes, semicolons or line ends the answer holds and
// wherever the 128-byte cut of the command falls.
TEST_P(SrcAdminTest, ForbiddenCvarKicksWithOneCommand)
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
		m_Sim.SetClientCvar(slot, "mat_wireframe", c.strValue.c_str());
		slots.push_back(slot);
	}
	m_Sim.RunFrames(CVAR_PASS_FRAMES);

	const size_t count = sizeof(cases) / sizeof(cases[0]);
	ASSERT_EQ(m_Sim.Kicks().size(), count);
	std::vector<SrcExecutedCommand> commands = BufferCommands();
	ASSERT_EQ(commands.size(), count);
	for (size_t i = 0; i < commands.size(); i++)
	{
		SCOPED_TRACE(commands[i].strLine);
		ASSERT_EQ(commands[i].Words.size(), 3u);
		EXPECT_EQ(commands[i].Words[0], "kickid");
		const SrcKick& kick = m_Sim.Kicks()[i];
		EXPECT_EQ(commands[i].Words[1], std::to_string(kick.iUserId));
		EXPECT_EQ(kick.strReason, commands[i].Words[2]);
		EXPECT_EQ(kick.strReason.rfind("Detected: mat_wireframe 2", 0), 0u);
		EXPECT_EQ(kick.strReason.find_first_of("\"\r\n"), std::string::npos);
		EXPECT_LE(std::count(kick.strReason.begin(), kick.strReason.end(), ';'), 1);
		EXPECT_EQ(commands[i].strLine, "kickid " + std::to_string(kick.iUserId) + " \"" + kick.strReason + "\"");
		EXPECT_LE(commands[i].strLine.size() + 1, 127u);
	}
	for (int slot : slots)
		EXPECT_FALSE(m_Sim.IsConnected(slot)) << slot;
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), "secret");
	EXPECT_TRUE(m_Sim.ChatLines().empty());
}

TEST_P(SrcAdminTest, RconLockPutsThePasswordBack)
{
	const char* original = "se cr\"et;quit";
	Load(Config(Loader()));
	m_Sim.SetCvar("rcon_password", original);
	ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
	m_Sim.RunFrame(); // the first frame takes the password

	m_Sim.SetCvar("rcon_password", "changed");
	m_Sim.RunFrames(2);
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), "changed");
	EXPECT_EQ(m_Sim.CountConsole("[VRL] Restored RconPassword"), 0);

	m_Sim.ServerConsole("vrl_rcon 1");
	m_Sim.RunFrame();
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), original);
	EXPECT_EQ(m_Sim.CountConsole("[VRL] Restored RconPassword"), 1);

	m_Sim.ServerConsole("rcon_password Secret");
	m_Sim.RunFrames(3);
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), original);
	EXPECT_EQ(m_Sim.CountConsole("[VRL] Restored RconPassword"), 2);

	m_Sim.ServerConsole("vrl_rcon 0");
	EXPECT_TRUE(m_Sim.ConsoleContains("[VRL] You can't turn RconLock off while running."));
	EXPECT_TRUE(BufferCommands().empty());
}

TEST_P(SrcAdminTest, ConsoleCommandsSwitchTheModules)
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
		{ "vorlin version", "version 1.4.1.2b (rev1728)\n" },
		{ "vrl_listcvars", "[0] 0penscript -1 -1" },
		{ "showheadrev", "Your revision: 1728\nHeadRevision: 0" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszCommand);
		std::string shown = Console(c.pszCommand);
		if (c.pszShown)
			EXPECT_NE(shown.find(c.pszShown), std::string::npos) << shown;
		else
			EXPECT_EQ(shown.find("[VRL]"), std::string::npos) << shown;
	}
	// Switched off, the check announces nothing.
	int slot = Join("a");
	m_Sim.SetClientCvar(slot, "mat_wireframe", "4");
	m_Sim.RunFrames(CVAR_PASS_FRAMES);
	EXPECT_TRUE(m_Sim.ChatLines().empty());
	EXPECT_TRUE(m_Sim.Kicks().empty());
}

VRL_BOTH_LOADERS(SrcAdminTest);

} // namespace
