// The two loaders with the small test plugin: the engine's server-plugin
// loader and the Metamod:Source host, and the faults an unload that leaves
// things behind causes.

#include "SSimFixture.h"

#include "Convar.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

TEST_F(CSSimTest, ServerPluginLoaderDrivesTheCallbacks)
{
	LoadAndStart(PluginConfig(SRC_LOADER_VSP));
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] loaded by the engine\n"));
	EXPECT_EQ(m_Sim.ServerPluginCount(), 1);
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] level de_ssim\n[ssim] activate 8\n"));
	int alice = m_Sim.ConnectClient("Alice");
	int bot = m_Sim.ConnectBot("Bot");
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] put in 1 Alice fake=0 hltv=0\n"));
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] put in 2 Bot fake=1 hltv=0\n"));
	EXPECT_EQ(m_Sim.ConnectClient("refused"), 0);
	EXPECT_TRUE(m_Sim.ConsoleContains("refused: no entry"));

	// A command the plugin stops never reaches the game.
	m_Sim.ClientCommand(alice, "ssim_stop now");
	m_Sim.ClientCommand(alice, "say \"hello there\"");
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] command 1 ssim_stop now\n"));
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTCOMMAND, alice), 1);
	EXPECT_STREQ(m_Sim.GameCalls().back().szText2, "hello there");

	// Its commands registered through ConVar_Register run from the console.
	m_Sim.SetClientCvar(alice, "cl_interp", "0.05");
	m_Sim.ServerConsole(("ssim_query " + std::to_string(m_Sim.GetUserId(alice)) + " cl_interp").c_str());
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] query 1\n"));
	m_Sim.RunFrame();
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] answer 1 1 cl_interp=0.05 status 0\n"));
	ASSERT_NE(m_Sim.FindVar("ssim_plugin_version"), nullptr);
	EXPECT_EQ(m_Sim.FindVar("ssim_plugin_version")->GetFlags(), FCVAR_GAMEDLL | FCVAR_NOTIFY | FCVAR_REPLICATED);

	ASSERT_TRUE(m_Sim.Flash(alice, 2.0f, 255.0f));
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] player_blind 1\n"));
	m_Sim.DisconnectClient(bot);
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] disconnect 2\n"));

	// plugin_unload at the console: Unload, then the library closes.
	m_Sim.ServerConsole("plugin_print");
	EXPECT_TRUE(m_Sim.ConsoleContains("0:\t\"ssim test plugin\""));
	m_Sim.ServerConsole("plugin_unload 0");
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] unloaded\n"));
	EXPECT_EQ(m_Sim.ServerPluginCount(), 0);
	EXPECT_EQ(m_Sim.FindCommand("ssim_kick"), nullptr);
	m_Sim.Flash(alice, 2.0f, 255.0f);
	m_Sim.ServerConsole("ssim_kick 1 x");
	EXPECT_TRUE(m_Sim.ConsoleContains("Unknown command \"ssim_kick\""));

	// And loads again, fresh.
	m_Sim.ServerConsole(("plugin_load " + std::string(VRL_SSIM_PLUGIN)).c_str());
	EXPECT_EQ(m_Sim.ServerPluginCount(), 1);
	EXPECT_EQ(m_Sim.CountConsole("[ssim] loaded by the engine\n"), 2);
	EXPECT_NE(m_Sim.FindCommand("ssim_kick"), nullptr);
}

TEST_F(CSSimTest, PluginUsesTheEngineThroughItsCommands)
{
	LoadAndStart(PluginConfig(SRC_LOADER_VSP));
	int alice = m_Sim.ConnectClient("Alice");
	int bob = m_Sim.ConnectClient("Bob");
	m_Sim.ServerConsole(("ssim_kick " + std::to_string(m_Sim.GetUserId(bob)) + " \"go; quit\"").c_str());
	m_Sim.RunFrame();
	ASSERT_EQ(m_Sim.Kicks().size(), 1u);
	EXPECT_EQ(m_Sim.Kicks()[0].iSlot, bob);
	EXPECT_EQ(m_Sim.Kicks()[0].strReason, "go; quit");

	m_Sim.ServerConsole("ssim_chat 100% #Cstrike_Chat_All %s");
	ASSERT_EQ(m_Sim.ChatLines().size(), 1u);
	EXPECT_EQ(m_Sim.ChatLines()[0].strText, "100% #Cstrike_Chat_All %s");
	// The client reads the text as the one argument of "%s".
	EXPECT_EQ(m_Sim.ChatLines()[0].strRendered, "100% #Cstrike_Chat_All %s");
	EXPECT_EQ(m_Sim.ChatLines()[0].Recipients, (std::vector<int>{ alice }));
	m_Sim.ServerConsole("ssim_chat #Cstrike_Chat_All");
	EXPECT_EQ(m_Sim.ChatLines().back().strRendered, "<loc:#Cstrike_Chat_All>");

	m_Sim.AddWorldBox(Vector{100.0f, -50.0f, 0.0f}, Vector{110.0f, 50.0f, 100.0f});
	m_Sim.SetOrigin(alice, 20.0f, 0.0f, 0.0f);
	m_Sim.ServerConsole("ssim_trace 0 0 50 200 0 50");
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] trace 0.020 player\n"));
	m_Sim.ServerConsole(("ssim_trace 0 0 50 200 0 50 " + std::to_string(m_Sim.GetUserId(alice))).c_str());
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] trace 0.500 worldspawn\n"));
}

TEST_F(CSSimTest, UnloadThatLeavesThingsBehindIsRecorded)
{
	LeaksExpected();
	LoadAndStart(PluginConfig(SRC_LOADER_VSP));
	int alice = m_Sim.ConnectClient("Alice");
	m_Sim.ServerConsole("ssim_sloppy 1; plugin_unload 0");
	EXPECT_TRUE(HasError("console object \"ssim_kick\""));
	EXPECT_TRUE(HasError("the listener of \"player_blind\""));
	size_t faults = m_Sim.Errors().size();
	// Nothing reaches the freed library: each use is a fault instead.
	m_Sim.ServerConsole("ssim_kick 1 x");
	m_Sim.Flash(alice, 2.0f, 255.0f);
	m_Sim.RunFrames(2);
	EXPECT_TRUE(HasError("call through a freed plugin: the console command \"ssim_kick\""));
	EXPECT_TRUE(HasError("call through a freed plugin: the listener of \"player_blind\""));
	EXPECT_GT(m_Sim.Errors().size(), faults);

	// Loaded again, its fresh commands are the ones that run.
	ASSERT_TRUE(m_Sim.LoadServerPlugin(VRL_SSIM_PLUGIN));
	m_Sim.ServerConsole(("ssim_kick " + std::to_string(m_Sim.GetUserId(alice)) + " again").c_str());
	m_Sim.RunFrame();
	ASSERT_EQ(m_Sim.Kicks().size(), 1u);
	EXPECT_EQ(m_Sim.Kicks()[0].strReason, "again");
	faults = m_Sim.Errors().size();
	int bob = m_Sim.ConnectClient("Bob");
	m_Sim.Flash(bob, 2.0f, 255.0f);
	EXPECT_TRUE(m_Sim.ConsoleContains(("[ssim] player_blind " + std::to_string(m_Sim.GetUserId(bob))).c_str()));
	EXPECT_EQ(m_Sim.Errors().size(), faults);
	m_bFaultsExpected = true;
}

TEST_F(CSSimTest, MetamodHostLoadsAndWithdrawsWhatItKeeps)
{
	LoadAndStart(PluginConfig(SRC_LOADER_MMS));
	ASSERT_EQ(m_Sim.LogLines().size(), 1u);
	EXPECT_EQ(m_Sim.LogLines()[0], "[SSIM] loaded id 1 late 0 framecount 0");
	EXPECT_EQ(m_Sim.HostVsp(), nullptr);
	EXPECT_EQ(m_Sim.HostListenerCount(), 1);
	ASSERT_NE(m_Sim.FindCommand("ssim_kick"), nullptr);
	m_Sim.RunFrame();
	// Listening starts at the next frame; the host's object then gets answers.
	ASSERT_NE(m_Sim.HostVsp(), nullptr);
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] listening 1\n"));
	int alice = m_Sim.ConnectClient("Alice");
	m_Sim.SetClientCvar(alice, "rate", "30000");
	m_Sim.PluginHelpers()->StartQueryCvarValue(m_Sim.EdictOf(alice), "rate");
	m_Sim.RunFrame();
	EXPECT_EQ(m_Sim.CvarAnswers().size(), 1u);

	m_Sim.ServerConsole("meta list");
	EXPECT_TRUE(m_Sim.ConsoleContains("[1] ssim 1.0"));
	ASSERT_TRUE(m_Sim.UnloadMetamodPlugin(1));
	EXPECT_EQ(m_Sim.FindCommand("ssim_kick"), nullptr);
	EXPECT_EQ(m_Sim.HostListenerCount(), 0);
	m_Sim.RunFrames(2);

	// On a running map the load is late; the host keeps listening.
	m_Sim.RunFrames(2);
	int id = m_Sim.LoadMetamodPlugin(VRL_SSIM_PLUGIN);
	EXPECT_EQ(id, 2);
	ASSERT_EQ(m_Sim.LogLines().size(), 2u);
	EXPECT_EQ(m_Sim.LogLines()[1], "[SSIM] loaded id 2 late 1 framecount 6");
	EXPECT_EQ(m_Sim.HostListenerCount(), 0);
}

TEST_F(CSSimTest, MetamodHostsVersionedLookup)
{
	SrcSimConfig config = PluginConfig(SRC_LOADER_MMS);
	config.InterfaceAliases["VEngineServer023"] = "VEngineServer021";
	config.InterfaceAliases["ServerGameDLL003"] = "ServerGameDLL005";
	config.HiddenInterfaces = { "ServerGameDLL005", "VEngineServer021" };
	config.bHostListening = true;
	LoadAndStart(config);
	// The host already listened: the plugin asked for no listening.
	EXPECT_NE(m_Sim.HostVsp(), nullptr);
	EXPECT_EQ(m_Sim.HostListenerCount(), 0);
	m_Sim.RunFrame();
	EXPECT_FALSE(m_Sim.ConsoleContains("[ssim] listening"));

	SourceMM::ISmmAPI* api = m_Sim.MetamodApi();
	CreateInterfaceFn engine = api->GetEngineFactory(true);
	CreateInterfaceFn game = api->GetServerFactory(true);
	struct Case
	{
		CreateInterfaceFn pfnFactory;
		const char* pszName;
		int iMin;
		void* pExpected;
	};
	const Case cases[] = {
		{ engine, "VEngineServer021", -1, m_Sim.Engine() },   // 021 hidden, 023 found counting up
		{ engine, "VEngineServer024", -1, nullptr },
		{ game, "ServerGameDLL005", -1, nullptr },            // 005 hidden, nothing above
		{ game, "ServerGameDLL005", 0, m_Sim.GameDLL() },     // from 001: 003 comes back
		{ game, "ServerGameDLL005", 4, nullptr },
		{ engine, "VEngineCvar", -1, nullptr },
	};
	for (const Case& c : cases)
		EXPECT_EQ(api->VInterfaceMatch(c.pfnFactory, c.pszName, c.iMin), c.pExpected) << c.pszName << " " << c.iMin;
	int code = -1;
#ifdef VRL_HAVE_HOOKING
	EXPECT_NE(api->MetaFactory("ISourceHook", &code, nullptr), nullptr);
	EXPECT_EQ(code, IFACE_OK);
#endif
	EXPECT_EQ(api->MetaFactory("INothing", &code, nullptr), nullptr);
	EXPECT_EQ(code, IFACE_FAILED);
	char text[8];
	EXPECT_EQ(api->Format(text, sizeof(text), "%s", "longer than eight"), 7u);
	EXPECT_STREQ(text, "longer ");
	EXPECT_EQ(api->GetCGlobals(), m_Sim.Globals());
}

// Hooks on the game's entities through either loader's hooking instance:
// a supersede keeps the entity out of that client's update only, and a
// clean unload leaves the vtable as it was.
TEST_F(CSSimTest, TransmitHooksThroughBothLoaders)
{
	for (SrcLoader loader : { SRC_LOADER_VSP, SRC_LOADER_MMS })
	{
		LoadAndStart(PluginConfig(loader));
		int a = m_Sim.ConnectClient("A");
		int b = m_Sim.ConnectClient("B");
		int c = m_Sim.ConnectClient("C");
		void* const* table = *reinterpret_cast<void* const* const*>(m_Sim.EdictOf(b)->m_pUnk);
		void* original = table[SRC_ENT_SLOT_SETTRANSMIT];
		m_Sim.ServerConsole(("ssim_hide " + std::to_string(m_Sim.GetUserId(a)) + " " + std::to_string(m_Sim.GetUserId(b))).c_str());
		EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] hook 1\n")) << loader;
		EXPECT_NE(table[SRC_ENT_SLOT_SETTRANSMIT], original);
		m_Sim.RunFrame();
		EXPECT_FALSE(m_Sim.WasSentLastFrame(a, b)) << loader;
		EXPECT_TRUE(m_Sim.WasSentLastFrame(c, b)) << loader;
		EXPECT_TRUE(m_Sim.WasSentLastFrame(a, c)) << loader;
		EXPECT_TRUE(m_Sim.WasSentLastFrame(b, b)) << loader;
		if (loader == SRC_LOADER_VSP)
			m_Sim.ServerConsole("plugin_unload 0");
		else
			ASSERT_TRUE(m_Sim.UnloadMetamodPlugin(1));
		EXPECT_EQ(table[SRC_ENT_SLOT_SETTRANSMIT], original) << loader;
		m_Sim.RunFrame();
		EXPECT_TRUE(m_Sim.WasSentLastFrame(a, b)) << loader;
		m_Sim.Unload();
	}
}

// Left behind by a sloppy unload: under the server-plugin loader nothing
// withdraws the plugin's hook, so the engine would call into the freed
// library; the simulator records that instead. The Metamod:Source host
// withdraws hooks and commands of the plugin itself, not its game event
// listener. Under either loader a hook still in place when the plugin's own
// Unload returns is recorded.
TEST_F(CSSimTest, HooksLeftBehindAreRecorded)
{
	LeaksExpected();
	m_bFaultsExpected = true;
	LoadAndStart(PluginConfig(SRC_LOADER_VSP));
	int a = m_Sim.ConnectClient("A");
	int b = m_Sim.ConnectClient("B");
	m_Sim.ServerConsole(("ssim_hide " + std::to_string(m_Sim.GetUserId(a)) + " " + std::to_string(m_Sim.GetUserId(b)) +
		"; ssim_sloppy 1; plugin_unload 0").c_str());
	EXPECT_TRUE(HasError("kept a hook after its Unload on the game's entities, slot 20"));
	EXPECT_TRUE(HasError("a hook left by server plugin"));
	EXPECT_TRUE(HasError("on the game's entities, slot 20"));
	m_Sim.RunFrame();
	EXPECT_TRUE(HasError("call through a freed plugin: an entity's SetTransmit"));
	m_Sim.Unload();

	LoadAndStart(PluginConfig(SRC_LOADER_MMS));
	m_Sim.RunFrame();
	a = m_Sim.ConnectClient("A");
	b = m_Sim.ConnectClient("B");
	m_Sim.ServerConsole(("ssim_hide " + std::to_string(m_Sim.GetUserId(a)) + " " + std::to_string(m_Sim.GetUserId(b)) +
		"; ssim_sloppy 1; meta unload 1").c_str());
	m_Sim.RunFrame();
	EXPECT_TRUE(HasError("Metamod:Source plugin \"" VRL_SSIM_PLUGIN "\" kept a hook after its Unload on the game's entities, slot 20"));
	EXPECT_FALSE(HasError("a hook left"));
	EXPECT_FALSE(HasError("console object"));
	EXPECT_TRUE(HasError("the listener of \"player_blind\""));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(a, b));
}

TEST_F(CSSimTest, PausedPluginsHearNothingUntilUnpaused)
{
	LoadAndStart(PluginConfig(SRC_LOADER_VSP));
	m_Sim.ServerConsole("plugin_pause 0");
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] paused\n"));
	int alice = m_Sim.ConnectClient("Alice");
	m_Sim.ClientCommand(alice, "ssim_stop");
	EXPECT_FALSE(m_Sim.ConsoleContains("[ssim] put in"));
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTCOMMAND, alice), 1);
	m_Sim.ServerConsole("plugin_print; plugin_unpause 0");
	EXPECT_TRUE(m_Sim.ConsoleContains("(paused)"));
	m_Sim.ClientCommand(alice, "ssim_stop");
	EXPECT_TRUE(m_Sim.ConsoleContains("[ssim] unpaused\n[ssim] command 1 ssim_stop\n"));
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTCOMMAND, alice), 1);
	m_Sim.ServerConsole("plugin_pause 3");
	EXPECT_TRUE(m_Sim.ConsoleContains("plugin_pause: no plugin 3"));
}

TEST_F(CSSimTest, MetamodPauseAndUnpause)
{
	LoadAndStart(PluginConfig(SRC_LOADER_MMS));
	m_Sim.ServerConsole("meta pause 1; meta list");
	EXPECT_TRUE(m_Sim.ConsoleContains("[1] ssim 1.0 (paused)"));
	// A paused plugin's listener hears nothing: listening starts unheard.
	m_Sim.RunFrame();
	EXPECT_NE(m_Sim.HostVsp(), nullptr);
	EXPECT_FALSE(m_Sim.ConsoleContains("[ssim] listening"));
	EXPECT_FALSE(m_Sim.PauseMetamodPlugin(1, true));
	EXPECT_TRUE(m_Sim.PauseMetamodPlugin(1, false));
	EXPECT_FALSE(m_Sim.PauseMetamodPlugin(7, true));
	m_Sim.ServerConsole("meta list");
	EXPECT_EQ(m_Sim.CountConsole("(paused)"), 1);
	EXPECT_TRUE(m_Sim.UnloadMetamodPlugin(1));
	EXPECT_FALSE(m_Sim.UnloadMetamodPlugin(1));
}

// The hooking host comes from the library VRL_SOURCEHOOK_LIB names, when it
// names one. Within a test the variable is set for each load and put back.
class CSSimHookHostTest : public CSSimTest
{
protected:
	void SetUp() override
	{
		const char* named = getenv("VRL_SOURCEHOOK_LIB");
		m_bWasSet = named != nullptr;
		m_strWas = named ? named : "";
	}
	void TearDown() override
	{
		CSSimTest::TearDown();
		if (m_bWasSet)
			setenv("VRL_SOURCEHOOK_LIB", m_strWas.c_str(), 1);
		else
			unsetenv("VRL_SOURCEHOOK_LIB");
	}

	// B's SetTransmit hook hides him from A until a pause, again after it,
	// and not after the unload, which puts the slot back.
	void ExpectPauseRestsTheHooks()
	{
		int a = m_Sim.ConnectClient("A");
		int b = m_Sim.ConnectClient("B");
		void* const* table = *reinterpret_cast<void* const* const*>(m_Sim.EdictOf(b)->m_pUnk);
		void* original = table[SRC_ENT_SLOT_SETTRANSMIT];
		m_Sim.ServerConsole(("ssim_hide " + std::to_string(m_Sim.GetUserId(a)) + " " + std::to_string(m_Sim.GetUserId(b))).c_str());
		m_Sim.RunFrame();
		EXPECT_FALSE(m_Sim.WasSentLastFrame(a, b));
		m_Sim.ServerConsole("meta pause 1");
		m_Sim.RunFrame();
		EXPECT_TRUE(m_Sim.WasSentLastFrame(a, b));
		m_Sim.ServerConsole("meta unpause 1");
		m_Sim.RunFrame();
		EXPECT_FALSE(m_Sim.WasSentLastFrame(a, b));
		ASSERT_TRUE(m_Sim.UnloadMetamodPlugin(1));
		EXPECT_EQ(table[SRC_ENT_SLOT_SETTRANSMIT], original);
		m_Sim.RunFrame();
		EXPECT_TRUE(m_Sim.WasSentLastFrame(a, b));
	}

	bool m_bWasSet = false;
	std::string m_strWas;
};

// A library that does not serve is a fault, and no plugin loads: never our
// own host in its place.
TEST_F(CSSimHookHostTest, SourceHookHostThatCannotServeIsAFault)
{
	m_bFaultsExpected = true;
	struct Case
	{
		const char* pszLibrary;
		const char* pszFault;
	} cases[] = {
		{ "/nonexistent/libsourcehook.so", "cannot open /nonexistent/libsourcehook.so" },
		{ VRL_SSIM_PLUGIN, "lacks VrlSourceHookNew" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszLibrary);
		setenv("VRL_SOURCEHOOK_LIB", c.pszLibrary, 1);
		EXPECT_FALSE(m_Sim.Load(PluginConfig(SRC_LOADER_MMS)));
		EXPECT_NE(m_Sim.GetError().find("no SourceHook host"), std::string::npos) << m_Sim.GetError();
		ASSERT_EQ(m_Sim.Errors().size(), 1u);
		EXPECT_EQ(m_Sim.Errors()[0].rfind("the SourceHook host VRL_SOURCEHOOK_LIB names: ", 0), 0u) << m_Sim.Errors()[0];
		EXPECT_NE(m_Sim.Errors()[0].find(c.pszFault), std::string::npos) << m_Sim.Errors()[0];
		EXPECT_EQ(m_Sim.MetamodApi()->MetaFactory("ISourceHook", nullptr, nullptr), nullptr);
		EXPECT_EQ(m_Sim.FindCommand("ssim_kick"), nullptr);
		m_Sim.Unload();
	}
}

// The real SourceHook as the host: the plugin gets its instance, hooks
// through it, and pausing the plugin pauses its hooks there.
TEST_F(CSSimHookHostTest, SourceHookHostFromTheRealLibrary)
{
#ifndef VRL_REAL_SOURCEHOOK
	GTEST_SKIP() << "the real SourceHook test host is not built here";
#else
	setenv("VRL_SOURCEHOOK_LIB", VRL_REAL_SOURCEHOOK, 1);
	LoadAndStart(PluginConfig(SRC_LOADER_MMS));
	void* host = m_Sim.MetamodApi()->MetaFactory("ISourceHook", nullptr, nullptr);
	ASSERT_NE(host, nullptr);
	Dl_info info;
	ASSERT_NE(dladdr(*static_cast<void**>(host), &info), 0);
	char found[PATH_MAX];
	char named[PATH_MAX];
	ASSERT_NE(realpath(info.dli_fname, found), nullptr);
	ASSERT_NE(realpath(VRL_REAL_SOURCEHOOK, named), nullptr);
	EXPECT_STREQ(found, named);
	int version = 0;
	int impl = 0;
	m_Sim.MetamodApi()->GetShVersions(version, impl);
	EXPECT_EQ(version, 5);
	EXPECT_EQ(impl, 5);

	ExpectPauseRestsTheHooks();
#endif
}

// Under whichever host runs (the realsh run names the real one), a paused
// plugin's hooks rest until it is unpaused, and its unload restores them.
TEST_F(CSSimHookHostTest, MetamodPauseRestsThePluginsHooks)
{
	LoadAndStart(PluginConfig(SRC_LOADER_MMS));
	ExpectPauseRestsTheHooks();
}

// Loaded as a server plugin, the host answers "meta" and loads what it was
// asked for only once it is active: after the game's GameInit or, started
// without one, at a map end.
TEST_F(CSSimTest, MetamodHostWaitsForGameInitOrAMapEnd)
{
	Load(GameConfig());
	// The host starts as if after the game's GameInit: it waits for a map end.
	m_Sim.ClearGameCalls();
	m_Sim.ServerConsole("meta list");
	EXPECT_TRUE(m_Sim.ConsoleContains("You must change the map to activate Metamod:Source.\n"));
	EXPECT_EQ(m_Sim.LoadMetamodPlugin(VRL_SSIM_PLUGIN), 1);
	ASSERT_TRUE(m_Sim.StartMap("de_ssim"));
	m_Sim.RunFrames(2);
	EXPECT_TRUE(m_Sim.LogLines().empty());
	m_Sim.EndMap();
	ASSERT_EQ(m_Sim.LogLines().size(), 1u);
	EXPECT_EQ(m_Sim.LogLines()[0], "[SSIM] loaded id 1 late 1 framecount 2");
	EXPECT_EQ(m_Sim.CountConsole("You must change the map"), 1);
	m_Sim.ServerConsole("meta list");
	EXPECT_TRUE(m_Sim.ConsoleContains("[1] ssim 1.0\n"));
}

// A relative path is taken from the game folder (the folder above the game
// library's bin/), and a name without an extension gets ".so".
TEST_F(CSSimTest, MetamodLoadPathsAreTakenFromTheGameFolder)
{
	LoadAndStart(GameConfig());
	std::string game = VRL_SRC_STANDIN_GAME;
	std::string folder = game.substr(0, game.rfind('/', game.rfind('/') - 1));
	std::string plugin = VRL_SSIM_PLUGIN;
	ASSERT_EQ(plugin.substr(plugin.size() - 3), ".so");
	// Up from the game folder to the root, then down to the plugin.
	std::string relative;
	for (char c : folder)
		if (c == '/')
			relative += "../";
	relative += plugin.substr(1, plugin.size() - 4);
	m_Sim.ServerConsole(("meta load " + relative).c_str());
	EXPECT_TRUE(m_Sim.ConsoleContains(("Plugin \"" + relative + "\" loaded with id 1\n").c_str())) << m_Sim.ConsoleText();
	m_Sim.ServerConsole("meta list");
	EXPECT_TRUE(m_Sim.ConsoleContains("[1] ssim 1.0\n"));
	m_Sim.ServerConsole("meta load ssim_missing_plugin");
	EXPECT_TRUE(m_Sim.ConsoleContains(("Failed to load plugin \"ssim_missing_plugin\": plugin: " + folder +
		"/ssim_missing_plugin.so").c_str())) << m_Sim.ConsoleText();
}
