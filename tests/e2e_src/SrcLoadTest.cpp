// Loading and unloading through both loaders: the interface searches, the
// late loads and an unload that leaves nothing behind.

#include "SrcFixture.h"

namespace
{

class SrcLoadTest : public CSrcTest
{
protected:
	// Loads the plugin again by this test's loader on the running server.
	bool LoadPlugin()
	{
		if (Loader() == SRC_LOADER_MMS)
		{
			m_iPluginId = m_Sim.LoadMetamodPlugin(VRL_SRC_PLUGIN);
			return m_iPluginId != 0;
		}
		return m_Sim.LoadServerPlugin(VRL_SRC_PLUGIN);
	}

	bool UnloadPlugin()
	{
		if (Loader() == SRC_LOADER_MMS)
			return m_Sim.UnloadMetamodPlugin(m_iPluginId);
		return m_Sim.UnloadServerPlugin(0);
	}

	int m_iPluginId = 1;
};

TEST_P(SrcLoadTest, StartsAtTheMapAndAnswersItsCommands)
{
	LoadAndStart();
	ASSERT_NE(m_Sim.FindVar("vorlin_version"), nullptr);
	EXPECT_STREQ(m_Sim.FindVar("vorlin_version")->GetString(), "1.4.1.2b");
	EXPECT_EQ(m_Sim.FindVar("vorlin_version")->GetFlags(), FCVAR_GAMEDLL | FCVAR_NOTIFY | FCVAR_REPLICATED);
	EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), 54);
	std::string out = Console("vorlin version");
	EXPECT_EQ(out.rfind("version 1.4.1.2b (rev1728)\ncompiled ", 0), 0u) << out;
	for (const char* name : { "vorlin", "vrl_wh", "vrl_antinoflash", "vrl_cvarcheck", "vrl_listcvars",
			 "vrl_registercvar", "vrl_removecvar", "vrl_rcon", "showheadrev" })
		EXPECT_NE(m_Sim.FindCommand(name), nullptr) << name;

	// A second map registers nothing again.
	ASSERT_TRUE(m_Sim.StartMap("de_second"));
	EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), 54);
	out = Console("vrl_wh");
	EXPECT_EQ(out, "[VRL] AntiWallhack is enabled\n");
}

// After an unload in the middle of a map nothing reaches the library: the
// simulator records every call through it as a fault. Loaded again, it
// works; many cycles leave nothing behind.
TEST_P(SrcLoadTest, UnloadLeavesNothingBehind)
{
	LoadAndStart();
	int alice = Join("Alice", TEAM_T);
	int bob = Join("Bob", TEAM_CT);
	m_Sim.SetClientCvar(alice, "mat_wireframe", "1");
	m_Sim.RunFrames(10);
	const size_t names = m_Sim.RegisteredNames().size();
	const int mappings = MappingCount();

	for (int cycle = 0; cycle < 50; cycle++)
	{
		SCOPED_TRACE(testing::Message() << "cycle " << cycle);
		ASSERT_TRUE(UnloadPlugin());
		EXPECT_EQ(m_Sim.FindVar("vorlin_version"), nullptr);
		EXPECT_EQ(m_Sim.FindCommand("vorlin"), nullptr);
		EXPECT_EQ(m_Sim.FindCommand("vrl_wh"), nullptr);
		m_Sim.RunFrames(3);
		m_Sim.ClientCommand(alice, "vorlin version");
		m_Sim.ClientCommand(bob, "say hello");
		m_Sim.Flash(alice, 3.0f, 255.0f);
		EXPECT_NE(Console("vorlin").find("Unknown command \"vorlin\""), std::string::npos);
		EXPECT_NE(Console("vrl_wh 0").find("Unknown command \"vrl_wh\""), std::string::npos);
		m_Sim.RunFrames(2);
		ASSERT_TRUE(m_Sim.Errors().empty()) << m_Sim.Errors()[0];
		ASSERT_EQ(MappingCount("vorlin_src.so"), 0);

		ASSERT_TRUE(LoadPlugin()) << m_Sim.GetError();
		// The loader's mode starts at the next map; Metamod:Source at once.
		if (Loader() == SRC_LOADER_VSP)
		{
			ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
		}
		m_Sim.RunFrame();
		ASSERT_NE(m_Sim.FindVar("vorlin_version"), nullptr);
		ASSERT_EQ(Console("vrl_wh"), "[VRL] AntiWallhack is enabled\n");
	}
	EXPECT_EQ(m_Sim.RegisteredNames().size(), names);
	EXPECT_EQ(MappingCount(), mappings);
	if (Loader() == SRC_LOADER_MMS)
	{
		EXPECT_LE(m_Sim.HostListenerCount(), 1);
	}
}

// The loader's mode: a load on a running map starts nothing before the
// next map start; clients already in, their commands and answers reach the
// game alone until then.
TEST_P(SrcLoadTest, LoadOnARunningMap)
{
	LoadAndStart(Config(SRC_LOADER_NONE));
	int alice = Join("Alice", TEAM_T);
	int bob = Join("Bob", TEAM_CT);
	m_Sim.SetClientCvar(alice, "mat_wireframe", "1");
	m_Sim.SetClientCvar(alice, "sensitivity", "300");
	m_Sim.RunFrames(5);
	m_Sim.ClearRecords();

	ASSERT_TRUE(LoadPlugin()) << m_Sim.GetError();
	if (Loader() == SRC_LOADER_MMS)
	{
		// Metamod:Source starts the core within the load.
		EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), 54);
		EXPECT_NE(m_Sim.FindCommand("vrl_wh"), nullptr);
		m_Sim.RunFrames(3);
		EXPECT_EQ(Console("vrl_wh"), "[VRL] AntiWallhack is enabled\n");
		return;
	}

	EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), 0);
	EXPECT_EQ(m_Sim.FindCommand("vorlin"), nullptr);
	m_Sim.ClearGameCalls();
	m_Sim.ClientCommand(alice, "vorlin version");
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTCOMMAND, alice), 1);
	EXPECT_TRUE(m_Sim.ClientPrints().empty());
	// An answer to somebody else's query reaches nothing of the core.
	m_Sim.PluginHelpers()->StartQueryCvarValue(m_Sim.EdictOf(alice), "sensitivity");
	m_Sim.Flash(alice, 4.0f, 255.0f);
	m_Sim.RunFrames(CVAR_PASS_FRAMES);
	EXPECT_EQ(m_Sim.CvarQueries().size(), 1u);
	EXPECT_EQ(m_Sim.CvarAnswers().size(), 1u);
	EXPECT_TRUE(m_Sim.ChatLines().empty());
	EXPECT_TRUE(m_Sim.Kicks().empty());
	EXPECT_EQ(m_Sim.LastSentPlayers(alice).size(), 2u);

	// The next map starts the core; the clients enter again and are checked.
	ASSERT_TRUE(m_Sim.StartMap("de_second"));
	EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), 54);
	m_Sim.ClearGameCalls();
	m_Sim.ClientCommand(bob, "vorlin version");
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTCOMMAND, bob), 0);
	ASSERT_FALSE(m_Sim.ClientPrints().empty());
	m_Sim.RunFrames(CVAR_PASS_FRAMES);
	EXPECT_EQ(CountChatLines("[Vorlin] Alice uses \"mat_wireframe 1\""), 1);
}

VRL_BOTH_LOADERS(SrcLoadTest);

// Metamod:Source: the late load is told by the frame count, not by the
// host's argument.
class SrcMetamodLoadTest : public CSrcTest
{
};

TEST_F(SrcMetamodLoadTest, MapStartDecidesWhenTheCoreStarts)
{
	LoadAndStart(Config(SRC_LOADER_NONE));
	// The map runs (the host says late) but no frame has passed.
	ASSERT_LE(m_Sim.Globals()->framecount, 1);
	ASSERT_NE(m_Sim.LoadMetamodPlugin(VRL_SRC_PLUGIN), 0) << m_Sim.GetError();
	EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), 0);
	EXPECT_EQ(m_Sim.FindCommand("vorlin"), nullptr);
	ASSERT_TRUE(m_Sim.StartMap("de_second"));
	EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), 54);
	EXPECT_NE(m_Sim.FindCommand("vorlin"), nullptr);
}

// A load on a running map starts the core within it from the second frame
// on; before that the map start does.
TEST_F(SrcMetamodLoadTest, CoreStartsInTheLoadFromTheSecondFrame)
{
	struct Case
	{
		int iFrames;
		bool bStarted;
	} cases[] = {
		{ 0, false },
		{ 1, false },
		{ 2, true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.iFrames << " frames");
		LoadAndStart(Config(SRC_LOADER_NONE));
		m_Sim.RunFrames(c.iFrames);
		ASSERT_EQ(m_Sim.Globals()->framecount, c.iFrames);
		ASSERT_NE(m_Sim.LoadMetamodPlugin(VRL_SRC_PLUGIN), 0) << m_Sim.GetError();
		EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), c.bStarted ? 54 : 0);
		EXPECT_EQ(m_Sim.FindCommand("vorlin") != nullptr, c.bStarted);
	}
}

TEST_F(SrcMetamodLoadTest, MissingInterfaceFailsTheLoad)
{
	SrcSimConfig config = Config(SRC_LOADER_NONE);
	config.HiddenInterfaces = { "VEngineServer021" };
	Load(config);
	EXPECT_EQ(m_Sim.LoadMetamodPlugin(VRL_SRC_PLUGIN), 0);
	EXPECT_NE(m_Sim.GetError().find("Could not find interface: VEngineServer021"), std::string::npos)
		<< m_Sim.GetError();
	EXPECT_EQ(m_Sim.FindVar("vorlin_version"), nullptr);
	EXPECT_EQ(m_Sim.HostListenerCount(), 0);
	ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
	m_Sim.RunFrames(2);
}

// Listening already or not: cvar answers reach the check either way.
TEST_F(SrcMetamodLoadTest, AnswersArriveWhetherTheHostListensOrNot)
{
	for (bool listening : { false, true })
	{
		SCOPED_TRACE(listening ? "listening" : "not listening");
		SrcSimConfig config = Config(SRC_LOADER_MMS);
		config.bHostListening = listening;
		Load(config);
		EXPECT_EQ(m_Sim.HostListenerCount(), listening ? 0 : 1);
		ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
		int alice = Join("Alice");
		m_Sim.SetClientCvar(alice, "sv_gravity", "600");
		m_Sim.RunFrames(CVAR_PASS_FRAMES);
		EXPECT_EQ(CountChatLines("[Vorlin] Alice uses \"sv_gravity 600\""), 1);
	}
}

// The loader's mode: each interface in the highest version from 99 down.
class SrcServerPluginSearchTest : public CSrcTest
{
};

TEST_F(SrcServerPluginSearchTest, InterfacesByDescendingVersion)
{
	SrcSimConfig config = Config(SRC_LOADER_VSP);
	config.InterfaceAliases["VEngineServer022"] = "VEngineServer021";
	config.InterfaceAliases["ServerGameDLL003"] = "ServerGameDLL005";
	// Versions below 10 keep the middle digit of the name.
	config.InterfaceAliases["VEngineCvar025"] = "VEngineCvar004";
	config.HiddenInterfaces = { "ServerGameDLL005", "VEngineCvar004" };
	Load(config);
	EXPECT_TRUE(m_Sim.ConsoleContains("[VRL] found VEngineServer022\n"));
	EXPECT_TRUE(m_Sim.ConsoleContains("[VRL] found ServerGameDLL003\n"));
	EXPECT_TRUE(m_Sim.ConsoleContains("[VRL] found VEngineCvar025\n"));
	EXPECT_TRUE(m_Sim.ConsoleContains("[VRL] found PlayerInfoManager002\n"));
	int gameAsked = 0;
	bool asked099 = false;
	for (const SrcFactoryQuery& query : m_Sim.FactoryQueries())
	{
		if (!query.bEngine && query.strName.rfind("ServerGameDLL", 0) == 0)
			gameAsked++;
		asked099 = asked099 || query.strName == "ServerGameDLL099";
	}
	EXPECT_TRUE(asked099);
	EXPECT_GE(gameAsked, 97);
	ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
	EXPECT_EQ(Console("vrl_wh"), "[VRL] AntiWallhack is enabled\n");
}

TEST_F(SrcServerPluginSearchTest, MissingInterfacesAreNamedInTheirOrder)
{
	struct Case
	{
		std::set<std::string> Hidden;
		const char* pszMessages;
	} cases[] = {
		{ { "PlayerInfoManager002" }, "[VRL] found GAMEEVENTSMANAGER002\n[VRL] Could not get a pointer for ipim\n" },
		{ { "VEngineServer021", "ServerGameDLL005" },
			"[VRL] Could not get a pointer for engine\n[VRL] Could not get a pointer for server\n" },
	};
	for (const Case& c : cases)
	{
		SrcSimConfig config = Config(SRC_LOADER_NONE);
		config.HiddenInterfaces = c.Hidden;
		Load(config);
		EXPECT_FALSE(m_Sim.LoadServerPlugin(VRL_SRC_PLUGIN));
		EXPECT_NE(m_Sim.ConsoleText().find(c.pszMessages), std::string::npos) << m_Sim.ConsoleText();
		EXPECT_EQ(m_Sim.FindVar("vorlin_version"), nullptr);
		EXPECT_EQ(m_Sim.ServerPluginCount(), 0);
	}
}

} // namespace
