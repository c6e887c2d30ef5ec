// The server console: splitting, the command buffer, kicks, registered
// commands and server variables.

#include "GSimFixture.h"

namespace
{
// Reduces the executed commands to their words, in the order they ran, so that a test can compare
// a whole run with one nested list. Source and kind are dropped; tests that need them read
// ExecutedCommands() itself.
std::vector<std::vector<std::string>> ExecutedWords(const CGoldSrcSim& sim)
{
	std::vector<std::vector<std::string>> out;
	for (const SimExecutedCommand& command : sim.ExecutedCommands())
		out.push_back(command.Words);
	return out;
}

// A handler registered through the engine reads its words back there.
const enginefuncs_t* g_pHandlerEngine = nullptr;
// Copies of the words and arguments from the handler's latest call, kept because the engine's own
// words can be read only while a command runs.
std::vector<std::string> g_HandlerWords;
std::string g_strHandlerArgs;

// The engine calls this with no arguments, so g_pHandlerEngine must be set before the command can
// run; the words come only through that table.
void OnTestCommand()
{
	g_HandlerWords.clear();
	for (int i = 0; i < g_pHandlerEngine->pfnCmd_Argc(); i++)
		g_HandlerWords.push_back(g_pHandlerEngine->pfnCmd_Argv(i));
	g_strHandlerArgs = g_pHandlerEngine->pfnCmd_Args();
	// The line end is needed: the engine refuses a server command without one. The line is
	// appended behind the text already waiting, so it runs after the rest of the typed line.
	g_pHandlerEngine->pfnServerCommand("echo from handler\n");
}
} // namespace

TEST(GSimSplitting, CommandsAndWords)
{
	struct Case
	{
		const char* pszText;
		std::vector<std::vector<std::string>> Words;
	};
	// A backslash does not escape a quote: in the kick row the quote after it closes the word, and
	// boy" starts a new one that keeps its quote. A quote opens a quoted word only at the word's
	// start, so x"y stays whole.
	const Case cases[] = {
		{ "echo a; echo b", { { "echo", "a" }, { "echo", "b" } } },
		{ "echo \"a;b\" c", { { "echo", "a;b", "c" } } },
		{ "echo a\necho b\n", { { "echo", "a" }, { "echo", "b" } } },
		// A line end ends a command even inside quotes.
		{ "echo \"a\necho b\"", { { "echo", "a" }, { "echo", "b\"" } } },
		{ "  kick   #3 \"bad \\\"boy\"  ", { { "kick", "#3", "bad \\" , "boy\"" } } },
		{ "say x\"y z", { { "say", "x\"y", "z" } } },
		{ "echo \"\" end", { { "echo", "", "end" } } },
		{ ";;\n \n", {} },
	};
	for (const Case& c : cases)
	{
		std::vector<std::vector<std::string>> got;
		for (const std::string& command : CGoldSrcSim::SplitCommands(c.pszText))
		{
			std::vector<std::string> words;
			std::string args;
			CGoldSrcSim::Tokenize(command, &words, &args);
			// Pieces with only blanks have no words and are not commands; that is why ";;\n \n"
			// expects an empty list.
			if (!words.empty())
				got.push_back(words);
		}
		EXPECT_EQ(got, c.Words) << c.pszText;
	}
	std::vector<std::string> words;
	std::string args;
	CGoldSrcSim::Tokenize("kick  #3 \"a b\" c ", &words, &args);
	// The arguments are the raw text after the first word and the blanks behind it: quotes and the
	// trailing blank stay.
	EXPECT_EQ(args, "#3 \"a b\" c ");
}

TEST_F(CGSimTest, ServerCommandLinesWaitForTheNextFrameAndSplit)
{
	int victim = m_Sim.ConnectClient("victim");
	// Read while the victim is still connected, since the expected words are built after the kick
	// has emptied his slot.
	int userId = m_Sim.GetUserId(victim);
	// What an injected reason would do to a kick line.
	std::string line = "kick #" + std::to_string(userId) + " \"x\";echo injected\n\n";
	// The quote after x closes the reason, so the semicolon ends the kick and echo becomes a
	// command of its own. The second line end adds only an empty command, which leaves no record.
	Eng().pfnServerCommand(line.c_str());
	EXPECT_TRUE(m_Sim.ExecutedCommands().empty());
	EXPECT_TRUE(m_Sim.IsConnected(victim));

	m_Sim.RunFrame();
	std::vector<std::vector<std::string>> expected = { { "kick", "#" + std::to_string(userId), "x" }, { "echo", "injected" } };
	EXPECT_EQ(ExecutedWords(m_Sim), expected);
	EXPECT_EQ(m_Sim.ExecutedCommands()[0].eSource, SimExecutedCommand::BUFFER);
	ASSERT_EQ(m_Sim.Kicks().size(), 1u);
	EXPECT_EQ(m_Sim.Kicks()[0].strReason, "x");
	EXPECT_EQ(m_Sim.Kicks()[0].iSlot, victim);
	EXPECT_FALSE(m_Sim.IsConnected(victim));
	EXPECT_EQ(DllCalls(GS_DLL_POS(pfnClientDisconnect)).size(), 1u);
	EXPECT_TRUE(m_Sim.ConsoleContains("injected\n"));

	// The engine refuses a line without an end.
	Eng().pfnServerCommand("echo unterminated");
	m_Sim.RunFrame();
	EXPECT_TRUE(m_Sim.ConsoleContains("Error, bad server command echo unterminated"));
	// Still the two commands from before: the refused line never became an executed command.
	EXPECT_EQ(m_Sim.ExecutedCommands().size(), 2u);
}

TEST_F(CGSimTest, KickFindsTheClientByUserIdOrName)
{
	int a = m_Sim.ConnectClient("alice");
	int b = m_Sim.ConnectClient("bob");
	// With a blank after #, the user id is the next word, and the unquoted words behind it are
	// joined into the reason.
	m_Sim.ServerConsole(("kick # " + std::to_string(m_Sim.GetUserId(b)) + " too many words").c_str());
	ASSERT_EQ(m_Sim.Kicks().size(), 1u);
	EXPECT_EQ(m_Sim.Kicks()[0].strName, "bob");
	EXPECT_EQ(m_Sim.Kicks()[0].strReason, "too many words");
	m_Sim.ServerConsole("kick #999 \"nobody\"");
	EXPECT_TRUE(m_Sim.ConsoleContains("Client not found"));
	// Names match without regard to case. The count of two below is bob and alice; the kick for
	// user id 999 adds no record.
	m_Sim.ServerConsole("kick ALICE");
	EXPECT_FALSE(m_Sim.IsConnected(a));
	EXPECT_EQ(m_Sim.Kicks().size(), 2u);
	EXPECT_EQ(m_Sim.ExecutedCommands()[0].eSource, SimExecutedCommand::CONSOLE);
}

TEST_F(CGSimTest, RegisteredCommandsAndCvars)
{
	g_pHandlerEngine = &Eng();
	Eng().pfnAddServerCommand("vrl_test", OnTestCommand);
	// The second registration only prints the message; the name stays listed once.
	Eng().pfnAddServerCommand("vrl_test", OnTestCommand);
	EXPECT_TRUE(m_Sim.ConsoleContains("Cmd_AddCommand: vrl_test already defined"));
	EXPECT_EQ(m_Sim.RegisteredCommands(), std::vector<std::string>{ "vrl_test" });

	// The lookup ignores case, but the handler's first word keeps the case that was typed.
	m_Sim.ServerConsole("VRL_TEST \"one two\" three; unknown_cmd");
	EXPECT_EQ(g_HandlerWords, (std::vector<std::string>{ "VRL_TEST", "one two", "three" }));
	EXPECT_EQ(g_strHandlerArgs, "\"one two\" three");
	EXPECT_TRUE(m_Sim.ConsoleContains("Unknown command: unknown_cmd"));
	// What the handler appended ran in the same pass, after the typed text.
	ASSERT_EQ(m_Sim.ExecutedCommands().size(), 3u);
	EXPECT_EQ(m_Sim.ExecutedCommands()[2].strLine, "echo from handler");
	EXPECT_EQ(m_Sim.ExecutedCommands()[0].eKind, SimExecutedCommand::REGISTERED);
	EXPECT_EQ(m_Sim.ExecutedCommands()[1].eKind, SimExecutedCommand::UNKNOWN);

	// The engine owns a registered variable's text; typing "name value" sets it.
	static cvar_t version = { "vorlin_version", "1.4.1.2b", FCVAR_SERVER | FCVAR_SPONLY, 0.0f, nullptr };
	// The engine links this very struct, not a copy, so it has to outlive the call; hence the
	// static.
	Eng().pfnCVarRegister(&version);
	EXPECT_STREQ(Eng().pfnCVarGetString("vorlin_version"), "1.4.1.2b");
	// Only the first word after the name is the value, here "9.9 x"; the number is read from its
	// leading part, giving 9.9.
	m_Sim.ServerConsole("vorlin_version \"9.9 x\" ignored");
	EXPECT_STREQ(version.string, "9.9 x");
	EXPECT_FLOAT_EQ(version.value, 9.9f);
	EXPECT_EQ(m_Sim.FindCvar("vorlin_version"), &version);

	// rcon_password: set by the test, by the command buffer, read by the game.
	m_Sim.SetCvar("rcon_password", "secret");
	EXPECT_STREQ(Eng().pfnCVarGetString("rcon_password"), "secret");
	Eng().pfnServerCommand("rcon_password hijacked\n");
	// Unchanged until the frame runs the buffer, unlike SetCvar, which takes effect at once.
	EXPECT_STREQ(Eng().pfnCVarGetString("rcon_password"), "secret");
	m_Sim.RunFrame();
	EXPECT_STREQ(Eng().pfnCVarGetString("rcon_password"), "hijacked");
	EXPECT_EQ(m_Sim.ExecutedCommands().back().eKind, SimExecutedCommand::CVAR);
	EXPECT_STREQ(Eng().pfnCVarGetString("no_such_cvar"), "");
}

// What a Metamod asks at start-up: its keys in the local info, whether the
// server is dedicated, and a numeric write of its own variable.
TEST(GSimInfo, InfoBuffersDedicatedAndNumericWrites)
{
	// A simulator of its own, because these settings must be in the config before Load.
	CGoldSrcSim sim;
	SimConfig config;
	config.strGameLibrary = VRL_STANDIN_CS;
	config.strGameDir = VRL_STANDIN_GAMEDIR;
	config.iMaxClients = 4;
	// Keys and values alternate, each behind a backslash; two in a row give mm_debug an empty
	// value.
	config.strLocalInfo = "\\mm_gamedll\\dlls/cs.dll\\mm_debug\\\\mm_configfile\\x";
	config.bDedicated = false;
	ASSERT_TRUE(sim.Load(config)) << sim.GetError();
	ASSERT_TRUE(sim.StartMap("de_test"));
	const enginefuncs_t& e = sim.EngineTable();
	EXPECT_EQ(e.pfnIsDedicatedServer(), 0);

	char* local = e.pfnGetInfoKeyBuffer(nullptr);
	ASSERT_NE(local, nullptr);
	// Keys match by exact case, and a value such as dlls/cs.dll is not found as a key. A missing
	// key reads as "", just like an empty value.
	const struct
	{
		const char* pszKey;
		const char* pszValue;
	} keys[] = {
		{ "mm_gamedll", "dlls/cs.dll" }, { "mm_debug", "" }, { "mm_configfile", "x" },
		{ "mm_pluginsfile", "" }, { "MM_GAMEDLL", "" }, { "mm_game", "" }, { "dlls/cs.dll", "" },
	};
	for (const auto& k : keys)
		EXPECT_STREQ(e.pfnInfoKeyValue(local, k.pszKey), k.pszValue) << k.pszKey;

	// The world has the server info, a client his user info, other entities none.
	EXPECT_STREQ(e.pfnInfoKeyValue(e.pfnGetInfoKeyBuffer(e.pfnPEntityOfEntIndex(0)), "mm_gamedll"), "");
	int a = sim.ConnectClient("alice");
	ASSERT_GT(a, 0);
	EXPECT_STREQ(e.pfnInfoKeyValue(e.pfnGetInfoKeyBuffer(e.pfnPEntityOfEntIndex(a)), "name"), "alice");
	// With 4 clients, entity 0 is the world and 1 to 4 are client slots, so 5 is the first entity
	// with no info.
	EXPECT_STREQ(e.pfnGetInfoKeyBuffer(e.pfnPEntityOfEntIndex(config.iMaxClients + 1)), "");

	static cvar_t debug = { "meta_debug", "0", 0, 0.0f, nullptr };
	e.pfnCVarRegister(&debug);
	// A whole number is written without decimals, any other with six: 3.0 becomes "3", 0.25
	// becomes "0.250000".
	e.pfnCVarSetFloat("meta_debug", 3.0f);
	EXPECT_STREQ(debug.string, "3");
	e.pfnCVarSetFloat("meta_debug", 0.25f);
	EXPECT_STREQ(debug.string, "0.250000");
	EXPECT_FLOAT_EQ(debug.value, 0.25f);
	// Setting an unknown name neither creates a variable nor counts as an error.
	e.pfnCVarSetFloat("no_such_variable", 1.0f);
	EXPECT_EQ(sim.FindCvar("no_such_variable"), nullptr);
	EXPECT_TRUE(sim.Errors().empty());
	sim.Unload();

	// A dedicated server by default, as a real one.
	config.strLocalInfo.clear();
	// Taken from a fresh config, so that the check below tests the default itself.
	config.bDedicated = SimConfig().bDedicated;
	ASSERT_TRUE(sim.Load(config));
	EXPECT_EQ(sim.EngineTable().pfnIsDedicatedServer(), 1);
	EXPECT_STREQ(sim.EngineTable().pfnGetInfoKeyBuffer(nullptr), "");
}
