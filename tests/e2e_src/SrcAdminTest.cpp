// What a server administrator sees of vorlin_src, under either loader: the
// checks every engine's tests run (tests/e2e_common/AdminChecks.h), with
// this fixture giving them the Source server.

#include "AdminChecks.h"
#include "AdminRecords.h"
#include "SrcFixture.h"

namespace
{

// Adapts the simulated Source server to the calls of IAdminServer, mostly by forwarding them to
// m_Im's counterpart in the simulator, m_Sim, or to the helpers of CSrcTest. Each test passes the
// fixture itself to a shared check, so the scenario lives there and the engine's own names,
// numbers and texts live here. The loader comes from the test's parameter, which is why the tests
// are TEST_P. Loading the library and starting a map are separate steps here, unlike in
// LoadAndStart.
class SrcAdminTest : public CSrcTest, public IAdminServer
{
protected:
	void LoadLibrary() override { Load(Config(Loader())); }
	bool StartMap() override { return m_Sim.StartMap("de_vorlin"); }
	int JoinClient(const char* name, int team) override { return Join(name, team); }
	int TeamT() const override { return TEAM_T; }
	int TeamCT() const override { return TEAM_CT; }
	void AddWall(const float* absMins, const float* absMaxs) override
	{
		// A negative result means the box was not added. ASSERT_GE needs a void function and
		// returns from this one only, so the caller goes on after a failure.
		ASSERT_GE(m_Sim.AddWorldBox(Vector{ absMins[0], absMins[1], absMins[2] }, Vector{ absMaxs[0], absMaxs[1], absMaxs[2] }), 0);
	}
	void PlaceAt(int slot, float x, float y, float z) override { m_Sim.SetOrigin(slot, x, y, z); }
	void Frame() override { m_Sim.RunFrame(); }
	float Now() const override { return m_Sim.GetTime(); }
	float FrameSeconds() const override { return m_Sim.GetConfig().flFrameTime; }
	bool SentLastFrame(int viewer, int target) const override { return m_Sim.WasSentLastFrame(viewer, target); }
	std::vector<int> SentPlayers(int viewer) const override { return m_Sim.LastSentPlayers(viewer); }
	// "player_blind", fully white, for the hold and the 1.8 s the library
	// does not count.
	bool FullFlash(int slot, float holdSeconds) override { return m_Sim.Flash(slot, holdSeconds + 1.8f, 255.0f); }
	const char* CheckedVariable() const override { return "mat_wireframe"; }
	int PassFrames() const override { return CVAR_PASS_FRAMES; }
	void SetAnswer(int slot, const char* name, const char* value) override { m_Sim.SetClientCvar(slot, name, value); }
	std::vector<std::string> ChatSeen() const override
	{
		std::vector<std::string> lines;
		// Takes the rendered text, not strText, which CountChatLines compares.
		for (const SrcChatLine& line : m_Sim.ChatLines())
			lines.push_back(line.strRendered);
		return lines;
	}
	// The game's chat message from nobody to every player, shown as sent.
	void ExpectChatMessage(const std::string& text) const override
	{
		int messages = 0;
		for (const SrcChatLine& line : m_Sim.ChatLines())
		{
			if (line.strRendered != text)
				continue;
			messages++;
			EXPECT_EQ(line.iSender, 0);
			// Counted anew for each match, from slot 1, as 0 is no client. Only the number of
			// recipients is compared, not which slots they are.
			int connected = 0;
			for (int slot = 1; slot <= m_Sim.GetConfig().iMaxClients; slot++)
				connected += m_Sim.IsInGame(slot) ? 1 : 0;
			EXPECT_EQ(static_cast<int>(line.Recipients.size()), connected);
		}
		// Without this count the loop would pass when no line matched; a message sent twice fails
		// as well.
		EXPECT_EQ(messages, 1);
	}
	std::vector<AdminKick> KicksDone() const override { return AdminKicks(m_Sim.Kicks()); }
	std::vector<AdminCommand> BufferLines() const override { return AdminBufferLines(m_Sim.ExecutedCommands()); }
	// Takes the user id, not the slot: 7 gives "kickid", "7".
	std::vector<std::string> KickWords(int userId) const override { return { "kickid", std::to_string(userId) }; }
	bool Connected(int slot) const override { return m_Sim.IsConnected(slot); }
	void SetServerVar(const char* name, const char* value) override { m_Sim.SetCvar(name, value); }
	const char* ServerVar(const char* name) const override { return m_Sim.GetCvar(name); }
	// Hides CSrcTest::Console, which returns what the line printed; here the output is read
	// through ConsoleSoFar.
	void Console(const char* line) override { m_Sim.ServerConsole(line); }
	std::string ConsoleSoFar() const override { return m_Sim.ConsoleText(); }
	std::vector<std::string> ExecutedFirstWords() const override { return AdminFirstWords(m_Sim.ExecutedCommands()); }
	const char* VersionReply() const override { return "version 1.4.1.2b (rev1728)\n"; }
	const char* FirstListedCvar() const override { return "[0] 0penscript -1 -1"; }
};

TEST_P(SrcAdminTest, PlayerBehindAWall)
{
	struct Case
	{
		const char* pszName;
		const char* pszCommand;
		bool bTeammate;
		bool bWithheld;
	} cases[] = {
		{ "enemy", nullptr, false, true },
		{ "teammate", nullptr, true, false },
		{ "check off", "vrl_wh 0", false, false },
	};
	// The rows share one fixture object, so what one leaves in m_Sim is still there when CheckWall
	// begins the next.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		CheckWall(*this, c.pszCommand, c.bTeammate, c.bWithheld);
	}
}

TEST_P(SrcAdminTest, FlashedViewerReceivesNobodyUntilTheFlashEnds)
{
	{
		// The block ends this trace before the second check, whose failures would otherwise carry
		// both labels.
		SCOPED_TRACE("check on");
		CheckFlash(*this, nullptr, true);
	}
	SCOPED_TRACE("check off");
	CheckFlash(*this, "vrl_antinoflash 0", false);
}

TEST_P(SrcAdminTest, ForbiddenCvarIsAnnouncedLiterally)
{
	CheckAnnouncedLiterally(*this);
}

TEST_P(SrcAdminTest, ForbiddenCvarKicksWithOneCommand)
{
	CheckKickIsOneCommand(*this);
}

TEST_P(SrcAdminTest, RconLockPutsThePasswordBack)
{
	CheckRconLock(*this);
}

TEST_P(SrcAdminTest, ConsoleCommandsSwitchTheModules)
{
	CheckConsoleSwitches(*this);
}

// Runs the six tests once per loader, twelve in all; a TEST_P suite that is not instantiated runs
// nothing.
VRL_BOTH_LOADERS(SrcAdminTest);

} // namespace
