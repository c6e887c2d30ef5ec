// What a server administrator sees of the shim in front of the mod: players
// withheld behind walls and while flashed, the cvar check's announcements and
// kicks, the rcon lock and the console switches. The checks are the ones
// every engine's tests run (tests/e2e_common/AdminChecks.h); this fixture
// gives them the GoldSrc server.

#include "AdminChecks.h"
#include "ShimFixture.h"

namespace
{
class ShimAdminTest : public ShimTest, public IAdminServer
{
protected:
	void LoadLibrary() override { Load(DefaultConfig()); }
	bool StartMap() override { return m_Sim.StartMap("de_e2e"); }
	int JoinClient(const char* name, int team) override { return Join(name, team); }
	int TeamT() const override { return TEAM_T; }
	int TeamCT() const override { return TEAM_CT; }
	void AddWall(const float* absMins, const float* absMaxs) override
	{
		ASSERT_NE(m_Sim.AddWorldBox(absMins, absMaxs), SIM_NO_BOX);
	}
	void PlaceAt(int slot, float x, float y, float z) override { m_Sim.SetOrigin(slot, x, y, z); }
	void Frame() override { m_Sim.RunFrame(); }
	float Now() const override { return m_Sim.GetTime(); }
	float FrameSeconds() const override { return m_Sim.GetConfig().flFrameTime; }
	bool SentLastFrame(int viewer, int target) const override { return m_Sim.WasSentLastFrame(viewer, target); }
	std::vector<int> SentPlayers(int viewer) const override { return m_Sim.LastSentPlayers(viewer); }
	// A screen fade of one second, held for the hold, fully white.
	bool FullFlash(int slot, float holdSeconds) override
	{
		return m_Sim.Flash(slot, GS_SCREENFADE_UNITS, static_cast<int>(holdSeconds * GS_SCREENFADE_UNITS), 255);
	}
	const char* CheckedVariable() const override { return "gl_picmip"; }
	int PassFrames() const override { return 20; }
	void SetAnswer(int slot, const char* name, const char* value) override { m_Sim.SetClientCvar(slot, name, value); }
	std::vector<std::string> ChatSeen() const override { return m_Sim.ChatLines(); }
	// One text message to everybody in chat, the text as the argument of "%s".
	void ExpectChatMessage(const std::string& text) const override
	{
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
	std::vector<AdminKick> KicksDone() const override
	{
		std::vector<AdminKick> kicks;
		for (const SimKick& kick : m_Sim.Kicks())
			kicks.push_back({ kick.iSlot, kick.iUserId, kick.strReason });
		return kicks;
	}
	std::vector<AdminCommand> BufferLines() const override
	{
		std::vector<AdminCommand> lines;
		for (const SimExecutedCommand& command : BufferCommands())
			lines.push_back({ command.strLine, command.Words });
		return lines;
	}
	std::vector<std::string> KickWords(int userId) const override { return { "kick", "#" + std::to_string(userId) }; }
	bool Connected(int slot) const override { return m_Sim.IsConnected(slot); }
	void SetServerVar(const char* name, const char* value) override { m_Sim.SetCvar(name, value); }
	const char* ServerVar(const char* name) const override { return m_Sim.GetCvar(name); }
	void Console(const char* line) override { m_Sim.ServerConsole(line); }
	std::string ConsoleSoFar() const override { return m_Sim.ConsoleText(); }
	std::vector<std::string> ExecutedFirstWords() const override
	{
		std::vector<std::string> words;
		for (const SimExecutedCommand& command : m_Sim.ExecutedCommands())
			words.push_back(command.Words.empty() ? std::string() : command.Words[0]);
		return words;
	}
	const char* VersionReply() const override { return VRL_E2E_VERSION_REPLY; }
	const char* FirstListedCvar() const override { return "[0] cl_lc 1 0"; }
};

struct WallCase
{
	const char* pszName;
	const char* pszCommand; // run before the test, or null
	bool bTeammate;
	bool bWithheld;
};

// Shown as the case name in test listings.
void PrintTo(const WallCase& c, std::ostream* os)
{
	*os << c.pszName;
}

class ShimWallTest : public ShimAdminTest, public ::testing::WithParamInterface<WallCase>
{
};

TEST_P(ShimWallTest, PlayerBehindAWall)
{
	const WallCase& c = GetParam();
	CheckWall(*this, c.pszCommand, c.bTeammate, c.bWithheld);
}

INSTANTIATE_TEST_SUITE_P(Wall, ShimWallTest,
	::testing::Values(
		WallCase{ "Enemy", nullptr, false, true },
		WallCase{ "Teammate", nullptr, true, false },
		WallCase{ "CheckOff", "vrl_wh 0", false, false }),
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

class ShimFlashTest : public ShimAdminTest, public ::testing::WithParamInterface<FlashCase>
{
};

TEST_P(ShimFlashTest, FlashedViewerReceivesNobodyUntilTheFlashEnds)
{
	const FlashCase& c = GetParam();
	CheckFlash(*this, c.pszCommand, c.bWithheld);
}

INSTANTIATE_TEST_SUITE_P(Flash, ShimFlashTest,
	::testing::Values(
		FlashCase{ "CheckOn", nullptr, true },
		FlashCase{ "CheckOff", "vrl_antinoflash 0", false }),
	[](const ::testing::TestParamInfo<FlashCase>& p) { return std::string(p.param.pszName); });

// Names and answers come from clients: the chat shows them as they are,
// never reading a "%" or a "#" in them.
TEST_F(ShimAdminTest, ForbiddenCvarIsAnnouncedLiterally)
{
	CheckAnnouncedLiterally(*this);
}

// With kicks as the action, a forbidden answer becomes one kick command of
// the player, whatever quotes, semicolons or line ends the answer holds and
// wherever the 128-byte cut of the command falls.
TEST_F(ShimAdminTest, ForbiddenCvarKicksWithOneCommand)
{
	CheckKickIsOneCommand(*this);
}

TEST_F(ShimAdminTest, RconLockPutsThePasswordBack)
{
	CheckRconLock(*this);
}

TEST_F(ShimAdminTest, ConsoleCommandsSwitchTheModules)
{
	CheckConsoleSwitches(*this);
}
} // namespace
