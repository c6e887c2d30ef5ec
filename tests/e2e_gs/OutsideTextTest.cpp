// Text from outside the library in the lines the binding builds: kick
// reasons and variable values as one quoted word of a server command, and
// names printed to a client as they are, never read as a format.

#include "ShimFixture.h"

namespace
{
const char RCON[] = "rcon_password";
const char REFUSED[] = "[VRL] cannot set rcon_password: the value holds a quote, a semicolon or a line end, or is too long";
} // namespace

// The table's names go to the kick as they are: the binding leaves the
// quote out and keeps the semicolon inside the reason's quotes, so each
// kick stays one command with the whole reason.
TEST_F(ShimTest, KickReasonFromTableNamesStaysOneQuotedWord)
{
	LoadAndStart();
	// An unquoted word keeps a '"' inside it, and the ';' after that quote
	// is no command separator.
	m_Sim.ServerConsole("vrl_registercvar e2e\"q;r 1 0");
	m_Sim.ServerConsole("vrl_registercvar gone\"x;y 0 -1");
	ASSERT_EQ(CountConsole("[VRL]Added: e2e\"q;r 1"), 1);
	ASSERT_EQ(CountConsole("[VRL]Added: gone\"x;y 0"), 1);
	m_Sim.ServerConsole("vrl_cvarcheck 1");
	int a = Join("a");
	int b = Join("b");
	m_Sim.SetClientCvar(a, "e2e\"q;r", "2");
	m_Sim.SetClientCvar(b, "gone\"x;y", "0");
	m_Sim.ClearRecords();
	m_Sim.RunFrames(24);

	ASSERT_EQ(m_Sim.Kicks().size(), 2u);
	std::vector<SimExecutedCommand> commands = BufferCommands();
	ASSERT_EQ(commands.size(), 2u);
	struct
	{
		int iSlot;
		const char* pszReason;
	} expected[] = {
		{ a, "Detected: e2eq;r 2;allowed: 1" },
		{ b, "[VRL] Detected gonex;y" },
	};
	for (const auto& e : expected)
	{
		SCOPED_TRACE(e.pszReason);
		bool found = false;
		for (size_t i = 0; i < commands.size(); i++)
		{
			const SimKick& kick = m_Sim.Kicks()[i];
			if (kick.iSlot != e.iSlot)
				continue;
			found = true;
			EXPECT_EQ(kick.strReason, e.pszReason);
			EXPECT_EQ(commands[i].strLine, "kick #" + std::to_string(kick.iUserId) + " \"" + e.pszReason + "\"");
		}
		EXPECT_TRUE(found);
	}
}

// A name of the table with format sequences reaches a client's console as
// it is.
TEST_F(ShimTest, ClientCvarsListShowsFormatSequencesLiterally)
{
	LoadAndStart();
	m_Sim.ServerConsole("vrl_registercvar pct%s%n 1%d 0");
	int a = Join("a");
	m_Sim.ClientCommand(a, "vorlin cvars");
	EXPECT_TRUE(ClientWasPrinted(a, "pct%s%n 1%d 0\n"));
}

// Without the engine's direct write the variable goes back through the
// command buffer as one quoted word, or not at all.
struct FallbackCase
{
	const char* pszName;
	std::string strPassword;
	bool bRestored;
};

// Shown as the case name in test listings.
void PrintTo(const FallbackCase& c, std::ostream* os)
{
	*os << c.pszName;
}

// Metamod-P writes its own version variable through the engine's direct
// write as it starts: it runs on no engine that lacks one.
#ifndef VRL_E2E_METAMOD_P
class ShimRconFallbackTest : public ShimTest, public ::testing::WithParamInterface<FallbackCase>
{
};

TEST_P(ShimRconFallbackTest, PasswordGoesBackQuotedOrIsRefused)
{
	const FallbackCase& c = GetParam();
	SimConfig config = DefaultConfig();
	config.bDirectCvarWrite = false;
	Load(config);
	ASSERT_EQ(m_Sim.EngineTable().pfnCVarSetString, nullptr);
	m_Sim.SetCvar(RCON, c.strPassword.c_str());
	ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
	m_Sim.RunFrame(); // the first frame takes the password
	m_Sim.ServerConsole("vrl_rcon 1");
	m_Sim.RunFrame();
	m_Sim.ClearRecords();

	m_Sim.SetCvar(RCON, "changed");
	m_Sim.RunFrames(3);
	std::vector<SimExecutedCommand> commands = BufferCommands();
	if (c.bRestored)
	{
		EXPECT_EQ(std::string(m_Sim.GetCvar(RCON)), c.strPassword);
		ASSERT_EQ(commands.size(), 1u);
		EXPECT_EQ(commands[0].strLine, std::string(RCON) + " \"" + c.strPassword + "\"");
		EXPECT_EQ(CountConsole(REFUSED), 0);
	}
	else
	{
		EXPECT_STREQ(m_Sim.GetCvar(RCON), "changed");
		EXPECT_TRUE(commands.empty());
		EXPECT_GE(CountConsole(REFUSED), 1);
	}
}

INSTANTIATE_TEST_SUITE_P(Fallback, ShimRconFallbackTest,
	::testing::Values(
		FallbackCase{ "Plain", "secret", true },
		FallbackCase{ "Blanks", "se cr et", true },
		FallbackCase{ "Longest", std::string(109, 'p'), true },
		FallbackCase{ "Semicolon", "se;quit", false },
		FallbackCase{ "Quote", "se\"cret", false },
		FallbackCase{ "LineFeed", "se\nquit", false },
		FallbackCase{ "CarriageReturn", "se\rquit", false },
		FallbackCase{ "TooLong", std::string(110, 'p'), false }),
	[](const ::testing::TestParamInfo<FallbackCase>& p) { return std::string(p.param.pszName); });
#endif
