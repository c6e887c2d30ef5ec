// The console and the command buffer with the engine's splitting, kicks,
// variables, client variable queries with their statuses.

#include "SSimFixture.h"

#include "Convar.h"

// Drives the simulated server from outside and checks what it recorded: console output, executed
// lines, kicks, query answers and calls into the game. Each test starts a server with
// LoadAndStart() before it connects clients or sends text. Text given to the engine's
// ServerCommand() and client variable queries take effect only as frames run, so RunFrame() stands
// between the request and its check. Text given to ServerConsole() or ClientCommand() is checked
// without a frame in between.
TEST_F(CSSimTest, ServerCommandWaitsForTheBufferAndSplitsAsTheEngine)
{
	LoadAndStart(GameConfig());
	int alice = m_Sim.ConnectClient("Alice");
	int bob = m_Sim.ConnectClient("Bob");
	IVEngineServer* engine = m_Sim.Engine();
	// The quotes keep the semicolon inside the kick reason. If the line were split there, "echo
	// no" would run as a command of its own and print "no".
	std::string line = "kickid " + std::to_string(m_Sim.GetUserId(alice)) + " \"bad; echo no\"\necho after\n";
	engine->ServerCommand(line.c_str());
	engine->ServerCommand("echo unterminated");
	EXPECT_TRUE(m_Sim.IsConnected(alice));        // nothing runs before the frame
	m_Sim.RunFrame();
	EXPECT_FALSE(m_Sim.IsConnected(alice));
	EXPECT_TRUE(m_Sim.IsConnected(bob));
	ASSERT_EQ(m_Sim.Kicks().size(), 1u);
	EXPECT_EQ(m_Sim.Kicks()[0].strReason, "bad; echo no");
	EXPECT_EQ(m_Sim.Kicks()[0].strName, "Alice");
	EXPECT_EQ(m_Sim.CountConsole("no\n"), 0);
	EXPECT_TRUE(m_Sim.ConsoleContains("after\n"));
	EXPECT_TRUE(m_Sim.ConsoleContains("not terminated"));
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTDISCONNECT, alice), 1);

	struct Case
	{
		const char* pszText;
		std::vector<std::string> Lines;
	};
	// A semicolon splits only outside quotes, and the rest keeps its leading space, as in " echo
	// b". A quote left open protects everything up to the end of the line.
	const Case cases[] = {
		{ "echo a; echo b\n", { "echo a", " echo b" } },
		{ "echo \"a;b\";echo c\n", { "echo \"a;b\"", "echo c" } },
		{ "echo \"open; quote\n", { "echo \"open; quote" } },
		// The empty line runs nothing.
		{ "kickid 99 \"x\"\n\n", { "kickid 99 \"x\"" } },
	};
	for (const Case& c : cases)
	{
		// Leaves only this case's lines in ExecutedCommands().
		m_Sim.ClearRecords();
		engine->ServerCommand(c.pszText);
		m_Sim.RunFrame();
		std::vector<std::string> lines;
		for (const SrcExecutedCommand& command : m_Sim.ExecutedCommands())
			lines.push_back(command.strLine);
		EXPECT_EQ(lines, c.Lines) << c.pszText;
	}
	// Comes from the last case: the line runs, but no client has user id 99.
	EXPECT_TRUE(m_Sim.ConsoleContains("kickid: no client with user id 99"));
}

TEST_F(CSSimTest, EngineVariablesAndUnknownCommands)
{
	LoadAndStart(GameConfig());
	// Three commands in one line. The blank after each semicolon does not keep the next name from
	// being found, and the unknown third one is reported without undoing the first two.
	m_Sim.ServerConsole("rcon_password secret; hostname \"Two words\"; nosuch 1");
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), "secret");
	EXPECT_STREQ(m_Sim.GetCvar("hostname"), "Two words");
	EXPECT_TRUE(m_Sim.ConsoleContains("Unknown command \"nosuch\""));
	ConVar* password = m_Sim.Cvar()->FindVar("rcon_password");
	ASSERT_NE(password, nullptr);
	EXPECT_TRUE(password->IsFlagSet(FCVAR_PROTECTED));
	EXPECT_STREQ(password->GetString(), "secret");
	// Written through the ConVar and read through the simulator, so both must see one value.
	password->SetValue("changed");
	EXPECT_STREQ(m_Sim.GetCvar("rcon_password"), "changed");
	// A variable's name without a value prints the value and leaves it as it is.
	m_Sim.ServerConsole("hostname");
	EXPECT_TRUE(m_Sim.ConsoleContains("\"hostname\" = \"Two words\""));
}

TEST_F(CSSimTest, CvarQueriesAreAnsweredLaterWithTheirStatus)
{
	SrcSimConfig config = GameConfig();
	// Answers are due on the second frame: none after the first RunFrame(), all four after the
	// next.
	config.iCvarAnswerDelay = 2;
	LoadAndStart(config);
	int slot = m_Sim.ConnectClient("Alice");
	int bot = m_Sim.ConnectBot("Bot");
	m_Sim.SetClientCvar(slot, "cl_interp", "0.1");
	m_Sim.SetClientCvar(slot, "kill", "");
	m_Sim.SetClientCvarStatus(slot, "kill", eQueryCvarValueStatus_NotACvar);
	m_Sim.SetClientCvarStatus(slot, "sv_secret", eQueryCvarValueStatus_CvarProtected);
	IServerPluginHelpers* helpers = m_Sim.PluginHelpers();
	edict_t* edict = m_Sim.EdictOf(slot);
	// A braced list is evaluated left to right, so the queries go out in this order and the
	// answers can be compared index by index.
	int cookies[4] = {
		helpers->StartQueryCvarValue(edict, "cl_interp"),
		helpers->StartQueryCvarValue(edict, "nothing_like_it"),
		helpers->StartQueryCvarValue(edict, "kill"),
		helpers->StartQueryCvarValue(edict, "sv_secret"),
	};
	// A bot is refused at once with the invalid cookie, so no fifth answer arrives later.
	EXPECT_EQ(helpers->StartQueryCvarValue(m_Sim.EdictOf(bot), "cl_interp"), InvalidQueryCvarCookie);
	EXPECT_NE(cookies[0], cookies[1]);
	m_Sim.RunFrame();
	EXPECT_TRUE(m_Sim.CvarAnswers().empty());
	m_Sim.RunFrame();
	ASSERT_EQ(m_Sim.CvarAnswers().size(), 4u);
	const EQueryCvarValueStatus statuses[4] = { eQueryCvarValueStatus_ValueIntact, eQueryCvarValueStatus_CvarNotFound,
		eQueryCvarValueStatus_NotACvar, eQueryCvarValueStatus_CvarProtected };
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(m_Sim.CvarAnswers()[i].iCookie, cookies[i]);
		EXPECT_EQ(m_Sim.CvarAnswers()[i].eStatus, statuses[i]) << i;
	}
	EXPECT_EQ(m_Sim.CvarAnswers()[0].strValue, "0.1");
	EXPECT_EQ(m_Sim.CvarAnswers()[3].strValue, "");

	// A client that leaves before answering answers nothing.
	helpers->StartQueryCvarValue(edict, "cl_interp");
	// Leaves before the two frames of delay are over. Three more frames pass the due time, and the
	// count stays at the earlier four.
	m_Sim.DisconnectClient(slot);
	m_Sim.RunFrames(3);
	EXPECT_EQ(m_Sim.CvarAnswers().size(), 4u);
}

// Given words reach the game byte for byte; a typed line is split first.
TEST_F(CSSimTest, ClientCommandsReachTheGameAsSent)
{
	LoadAndStart(GameConfig());
	int slot = m_Sim.ConnectClient("Alice");
	m_Sim.ClientCommandWords(slot, { "say", "line\nfeed", "more" });
	m_Sim.ClientCommand(slot, "say_team \"two words\" x");
	// A blank line has no command word and never reaches the game, which is why only two calls are
	// expected.
	m_Sim.ClientCommand(slot, "   ");
	std::vector<SrcGameCall> commands = GameCallsOf(SRC_GAME_CLIENTCOMMAND);
	ASSERT_EQ(commands.size(), 2u);
	// Counts the command word too: say, the text with the line feed, and more.
	EXPECT_EQ(commands[0].iArg, 3);
	EXPECT_STREQ(commands[0].szText2, "line\nfeed");
	EXPECT_STREQ(commands[0].szText, "say line\nfeed more");
	// The first argument arrives without its quotes, while the full line keeps them as typed.
	EXPECT_STREQ(commands[1].szText2, "two words");
	EXPECT_STREQ(commands[1].szText, "say_team \"two words\" x");
	EXPECT_EQ(commands[1].iEdict, slot);
}

namespace
{
int g_iRuns = 0;
void CountRun()
{
	g_iRuns++;
}
} // namespace

// A command object freed while the console still holds it is never called.
TEST_F(CSSimTest, CommandWhoseObjectIsGoneIsAFault)
{
	LoadAndStart(GameConfig());
	// Raw bytes in place of a normal object, so the command can be destroyed by hand while its
	// memory stays valid to overwrite. Nothing destroys it a second time at the end of the scope.
	alignas(ConCommand) unsigned char storage[sizeof(ConCommand)];
	// The flag keeps the constructor from registering the object; the next line does it
	// explicitly.
	ConCommand* command = new (storage) ConCommand("ssim_gone", CountRun, nullptr, FCVAR_UNREGISTERED);
	m_Sim.Cvar()->RegisterConCommand(command);
	m_Sim.ServerConsole("ssim_gone");
	EXPECT_EQ(g_iRuns, 1);
	command->~ConCommand();
	// Overwrites everything the object held, so a call through the console's old pointer could not
	// find its callback. The run count staying at 1 shows that none was made.
	memset(storage, 0xA5, sizeof(storage));      // the memory is someone else's now
	m_Sim.ServerConsole("ssim_gone");
	EXPECT_EQ(g_iRuns, 1);
	EXPECT_TRUE(HasError("\"ssim_gone\" whose object is gone"));
	// After the next frame the console no longer knows the name either.
	m_Sim.RunFrame();
	EXPECT_EQ(m_Sim.FindCommand("ssim_gone"), nullptr);
	m_bFaultsExpected = true;
}
