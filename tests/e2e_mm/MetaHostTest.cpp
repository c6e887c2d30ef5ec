// vorlin_mm_win under our Metamod host, and with VRL_E2E_METAMOD_P under
// the real Metamod-P: loaded from plugins.ini at server start, unloaded and
// loaded again in the middle of a map with "meta", never paused, and
// nothing left behind by many such cycles. A plugin attached in the middle
// of a map starts at the next map start; until then every hook only passes
// the call on. Both hosts print Metamod-P's console lines.

#include "ShimFixture.h"

#include "DynLib.h"
#include "Version.h"

#include <windows.h>
#include <string.h>

#include <string>

namespace
{
const char* const PLUGIN_FILE = "addons/vorlin/vorlin_mm_win.dll";

enum
{
	CYCLES = 50,
	WARM_UP_CYCLES = 3,
};

bool PluginLoaded()
{
	return GetModuleHandleA(VRL_MM_PLUGIN) != nullptr;
}

// Bytes in use on every heap of the process: the host's, the simulator's
// and the plugin's (whose runtime allocates from the process heap).
size_t HeapBytesInUse()
{
	HANDLE heaps[64];
	DWORD count = GetProcessHeaps(64, heaps);
	size_t total = 0;
	for (DWORD i = 0; i < count && i < 64; i++)
	{
		if (!HeapLock(heaps[i]))
			continue;
		PROCESS_HEAP_ENTRY entry;
		entry.lpData = nullptr;
		while (HeapWalk(heaps[i], &entry))
			if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
				total += entry.cbData;
		HeapUnlock(heaps[i]);
	}
	return total;
}

DWORD HandleCount()
{
	DWORD count = 0;
	GetProcessHandleCount(GetCurrentProcess(), &count);
	return count;
}
} // namespace

class MetaHostTest : public ShimTest
{
protected:
	// Two players on either side of the wall, each hidden from the other.
	// Enemies on the two sides of the wall; the teams are chosen again on
	// every map, as the game has players do.
	void PlaceBehindWall(int viewer, int target)
	{
		BuildWall(m_Sim);
		m_Sim.SetTeam(viewer, TEAM_T);
		m_Sim.SetTeam(target, TEAM_CT);
		m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
		m_Sim.SetOrigin(target, 500.0f, 0.0f, 0.0f);
		m_Sim.RunFrames(SWEEP_FRAMES);
	}

	void Meta(const std::string& line)
	{
		m_Sim.ClearRecords();
		m_Sim.ServerConsole(("meta " + line).c_str());
	}

	bool LogContains(const std::string& text) const
	{
		for (const SimLogLine& line : m_Sim.LogLines())
			if (line.strText.find(text) != std::string::npos)
				return true;
		return false;
	}

	std::string LogText() const
	{
		std::string text;
		for (const SimLogLine& line : m_Sim.LogLines())
			text += line.strText;
		return text;
	}

	// The queries to a slot, but those for the variable named by except.
	int QueriesOf(int slot, const char* except = "") const
	{
		int count = 0;
		for (const SimCvarQuery& query : m_Sim.CvarQueries())
			if (query.iSlot == slot && query.strName != except)
				count++;
		return count;
	}
};

TEST_F(MetaHostTest, PluginListLoadsThePluginAtServerStart)
{
	Load(DefaultConfig());
	EXPECT_TRUE(PluginLoaded());
	EXPECT_TRUE(m_Sim.HasServerCommand("meta"));
#ifdef VRL_E2E_METAMOD_P
	// Metamod-P took its debug level from config.ini and set its variable
	// through the engine's numeric write.
	ASSERT_NE(m_Sim.GetCvar("meta_debug"), nullptr);
	EXPECT_STREQ(m_Sim.GetCvar("meta_debug"), "1");
#endif
	Meta("list");
	EXPECT_TRUE(m_Sim.ConsoleContains("Vorlin")) << m_Sim.ConsoleText();
	EXPECT_TRUE(m_Sim.ConsoleContains("1 plugins, 1 running")) << m_Sim.ConsoleText();
	// Nothing is registered before the first map start.
	EXPECT_FALSE(m_Sim.HasServerCommand("vorlin"));
	ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
	EXPECT_TRUE(m_Sim.HasServerCommand("vorlin"));
	ASSERT_NE(m_Sim.GetCvar("vorlin_version"), nullptr);
	EXPECT_STREQ(m_Sim.GetCvar("vorlin_version"), "1.4.1.2b");
	// The engine holds the host's copy of the variable, not the plugin's.
	EXPECT_TRUE(FileOf(m_Sim.FindCvar("vorlin_version")).empty() ||
		FileOf(m_Sim.FindCvar("vorlin_version")) != RealPath(VRL_MM_PLUGIN));
}

TEST_F(MetaHostTest, DetachAndAttachInTheMiddleOfAMap)
{
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int target = Join("target", TEAM_CT);
	PlaceBehindWall(viewer, target);
	ASSERT_FALSE(m_Sim.WasSentLastFrame(viewer, target));

	Meta("unload Vorlin");
	EXPECT_TRUE(m_Sim.ConsoleContains("Unloaded plugin 'Vorlin'")) << m_Sim.ConsoleText();
	ASSERT_FALSE(PluginLoaded());

	// Whatever reaches the host now must not enter the unloaded library.
	m_Sim.ClearRecords();
	m_Sim.ClearGameCalls();
	m_Sim.ServerConsole("vorlin");
	m_Sim.ServerConsole("vrl_wh 0");
	EXPECT_EQ(CountConsole("[metamod: command 'vorlin' unavailable; plugin unloaded]"), 1) << m_Sim.ConsoleText();
	EXPECT_EQ(CountConsole("[metamod: command 'vrl_wh' unavailable; plugin unloaded]"), 1) << m_Sim.ConsoleText();
	EXPECT_EQ(m_Sim.ConsoleText().find("[VRL]"), std::string::npos);
	ASSERT_NE(m_Sim.GetCvar("vorlin_version"), nullptr);
	EXPECT_STREQ(m_Sim.GetCvar("vorlin_version"), "1.4.1.2b");
	m_Sim.RunFrames(SWEEP_FRAMES);
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, target));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(target, viewer));
	m_Sim.ClientCommand(viewer, "vorlin version");
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnClientCommand), viewer), 1);
	EXPECT_TRUE(m_Sim.ClientPrints().empty());
	int late = Join("late", TEAM_CT);
	m_Sim.DisconnectClient(late);
	m_Sim.RunFrames(2);
	Meta("list");
	EXPECT_TRUE(m_Sim.ConsoleContains("0 plugins, 0 running")) << m_Sim.ConsoleText();

	// Attached again mid-map: the hooks run, but the core waits for the next
	// map start.
	Meta(std::string("load ") + PLUGIN_FILE);
	EXPECT_TRUE(m_Sim.ConsoleContains("Loaded plugin 'Vorlin' successfully")) << m_Sim.ConsoleText();
	ASSERT_TRUE(PluginLoaded());
	m_Sim.ClearGameCalls();
	m_Sim.RunFrames(SWEEP_FRAMES);
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, target));
	m_Sim.ClientCommand(viewer, "vorlin version");
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnClientCommand), viewer), 1);
	ASSERT_TRUE(m_Sim.Flash(viewer, 0, 4 * GS_SCREENFADE_UNITS, 255));
	m_Sim.RunFrame();
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, target));

	ASSERT_TRUE(m_Sim.StartMap("de_e2e_next"));
	PlaceBehindWall(viewer, target);
	EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, target));
	m_Sim.ClearRecords();
	m_Sim.ClearGameCalls();
	m_Sim.ServerConsole("vrl_wh");
	EXPECT_TRUE(m_Sim.ConsoleContains("[VRL] AntiWallhack is enabled")) << m_Sim.ConsoleText();
	m_Sim.ClientCommand(viewer, "vorlin version");
	EXPECT_TRUE(ClientWasPrinted(viewer, VRL_E2E_VERSION_REPLY));
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnClientCommand), viewer), 0);
}

TEST_F(MetaHostTest, LoadAndUnloadRefuseWhatTheyCannotDo)
{
	LoadAndStart();
	const struct
	{
		const char* pszLine;
		const char* pszShown;
	} cases[] = {
#ifndef VRL_E2E_METAMOD_P
		// Metamod-P under wine takes the path it was given for another file
		// than the one plugins.ini named, and loads the library a second time.
		{ "load addons/vorlin/vorlin_mm_win.dll", "Plugin 'Vorlin' already in current list" },
#endif
		{ "load addons/vorlin/missing.dll", "Couldn't resolve given path into a file: " },
		{ "load dlls/cs.dll", "Couldn't load plugin '" },
		{ "unload 7", "Couldn't find plugin matching '7'" },
		{ "unload nobody", "Couldn't find plugin matching 'nobody'" },
		{ "frobnicate", "Unrecognized meta command: frobnicate" },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.pszLine);
		Meta(c.pszLine);
		EXPECT_TRUE(m_Sim.ConsoleContains(c.pszShown)) << m_Sim.ConsoleText();
	}
	EXPECT_TRUE(PluginLoaded());
	Meta("unload 1");
	EXPECT_FALSE(PluginLoaded());
}

// Metamod tells a plugin of no pause and calls none of its hooks while it is
// paused, so a paused plugin would miss whoever comes or goes: Vorlin
// refuses to be paused, and a join and a leave at that time are seen as at
// any other.
TEST_F(MetaHostTest, PauseIsRefusedSoAJoinAndALeaveAreSeen)
{
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int leaver = Join("leaver", TEAM_CT);
	m_Sim.RunFrames(2);

	Meta("pause Vorlin");
	EXPECT_TRUE(m_Sim.ConsoleContains("Pause failed for plugin 'Vorlin'")) << m_Sim.ConsoleText();
	EXPECT_TRUE(LogContains("Cannot pause plugin 'Vorlin'; not allowed by plugin (allowed=anytime)")) << LogText();
	int joiner = Join("joiner", TEAM_CT);
	ASSERT_TRUE(m_Sim.DisconnectClient(leaver));
	Meta("unpause Vorlin");
	EXPECT_TRUE(m_Sim.ConsoleContains("Unpause failed for plugin 'Vorlin'")) << m_Sim.ConsoleText();
	EXPECT_TRUE(LogContains("Cannot unpause plugin 'Vorlin'; not currently paused (status=running)")) << LogText();
	Meta("list");
	EXPECT_TRUE(m_Sim.ConsoleContains("1 plugins, 1 running")) << m_Sim.ConsoleText();

	// The joiner is protected and checked; the leaver is asked nothing.
	m_Sim.ClearRecords();
	PlaceBehindWall(viewer, joiner);
	EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, joiner));
	EXPECT_FALSE(m_Sim.WasSentLastFrame(joiner, viewer));
	m_Sim.RunFrames(100);
	EXPECT_GT(QueriesOf(joiner), 0);
	EXPECT_EQ(QueriesOf(leaver), 0);
}

// The host itself, as Metamod-P: a paused plugin's hooks are not called,
// its commands still run, and it runs again when unpaused or when the map
// ends.
TEST_F(MetaHostTest, PausedPluginIsCalledAgainWhenUnpausedOrAtTheMapEnd)
{
	LoadAndStart();
	int a = Join("a");
	Meta(std::string("load ") + VRL_MM_PROBE);
	ASSERT_TRUE(m_Sim.ConsoleContains("Loaded plugin 'Probe' successfully")) << m_Sim.ConsoleText();
	// The probe supersedes every client command it hears.
	auto gameHears = [&] {
		m_Sim.ClearGameCalls();
		m_Sim.ClientCommand(a, "say hello");
		return CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnClientCommand), a) == 1;
	};
	EXPECT_FALSE(gameHears());

	Meta("pause Probe");
	EXPECT_TRUE(m_Sim.ConsoleContains("Paused plugin 'Probe'")) << m_Sim.ConsoleText();
	EXPECT_TRUE(gameHears());
	Meta("list");
	EXPECT_TRUE(m_Sim.ConsoleContains("PAUS")) << m_Sim.ConsoleText();
	EXPECT_TRUE(m_Sim.ConsoleContains("2 plugins, 1 running")) << m_Sim.ConsoleText();
	Meta("pause Probe");
	EXPECT_TRUE(m_Sim.ConsoleContains("Pause failed for plugin 'Probe'")) << m_Sim.ConsoleText();
	EXPECT_TRUE(LogContains("Not pausing plugin 'Probe'; already paused")) << LogText();
	m_Sim.ClearRecords();
	m_Sim.ServerConsole("vrl_probe");
	EXPECT_TRUE(m_Sim.ConsoleContains("probe command ran")) << m_Sim.ConsoleText();

	Meta("unpause Probe");
	EXPECT_TRUE(m_Sim.ConsoleContains("Unpaused plugin 'Probe'")) << m_Sim.ConsoleText();
	EXPECT_FALSE(gameHears());

	Meta("pause Probe");
	EXPECT_TRUE(gameHears());
	ASSERT_TRUE(m_Sim.StartMap("de_e2e_next"));
	EXPECT_FALSE(gameHears());
	// The probe's faults were meant: the fixture's check of them is not.
	m_Sim.Unload();
}

#ifdef VRL_E2E_METAMOD_P
// On a dedicated server Metamod-P finds the engine's module, swds.dll, and
// keeps the newer entries that lie in its code: the plugin asks a player's
// cvars (entry 156) and knows a relay by his auth id (entry 143), whose
// cvars it does not check.
TEST_F(MetaHostTest, OnADedicatedServerMetamodPKeepsTheEntriesOfTheEngineModule)
{
	SimConfig config = DefaultConfig();
	config.bDedicated = true;
	Load(config);
	ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
	int player = Join("player", TEAM_T);
	int relay = m_Sim.ConnectClient("relay", "HLTV");
	ASSERT_GT(relay, 0);
	ASSERT_TRUE(m_Sim.SetTeam(relay, TEAM_CT));
	m_Sim.RunFrames(200);
	// The cvar check's queries; the interpolation query goes to relays too.
	EXPECT_GT(QueriesOf(player, VRL_INTERP_CVAR), 0);
	EXPECT_EQ(QueriesOf(relay, VRL_INTERP_CVAR), 0);
	EXPECT_FALSE(m_Sim.ConsoleContains("(too old)")) << m_Sim.ConsoleText();
}

// An older engine's table ends before entry 143: Metamod-P gives its
// plugins none of the newer entries. The plugin calls no null entry, keeps
// the wall check, and says once which checks stay off.
TEST_F(MetaHostTest, AnEngineTableEndingBefore143GivesThePluginNoNewerEntries)
{
	SimConfig config = DefaultConfig();
	config.iEngineEntries = 143;
	Load(config);
	ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
	int viewer = Join("viewer", TEAM_T);
	int target = Join("target", TEAM_CT);
	PlaceBehindWall(viewer, target);
	m_Sim.RunFrames(200);
	EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, target));
	EXPECT_TRUE(m_Sim.CvarQueries().empty());
	EXPECT_EQ(CountConsole("[VRL] the engine has no pfnQueryClientCvarValue2 (too old)"), 1) << m_Sim.ConsoleText();
	EXPECT_EQ(CountConsole("[VRL] the engine has no pfnGetPlayerAuthId (too old)"), 1) << m_Sim.ConsoleText();
}
#endif

TEST_F(MetaHostTest, ManyCyclesLeaveNoHandlesOrMemoryBehind)
{
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int target = Join("target", TEAM_CT);
	size_t heapBefore = 0;
	DWORD handlesBefore = 0;
	// The system's socket library, which the plugin imports, stays loaded
	// as in a server (the engine has it); wine's own loading and unloading
	// of it is not the plugin's to count.
	HMODULE sockets = LoadLibraryA("wsock32.dll");
	ASSERT_NE(sockets, nullptr);
	for (int cycle = 0; cycle < WARM_UP_CYCLES + CYCLES; cycle++)
	{
		// The records of one cycle at a time: their buffers reach their
		// size in the warm-up.
		m_Sim.ClearRecords();
		m_Sim.ClearGameCalls();
		if (cycle == WARM_UP_CYCLES)
		{
			heapBefore = HeapBytesInUse();
			handlesBefore = HandleCount();
		}
		m_Sim.ServerConsole("meta unload 1");
		ASSERT_FALSE(PluginLoaded()) << "cycle " << cycle;
		m_Sim.ServerConsole((std::string("meta load ") + PLUGIN_FILE).c_str());
		ASSERT_TRUE(PluginLoaded()) << "cycle " << cycle;
		// A map start sets the core up, so each cycle allocates all of it.
		ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
		PlaceBehindWall(viewer, target);
		ASSERT_FALSE(m_Sim.WasSentLastFrame(viewer, target)) << "cycle " << cycle;
	}
	m_Sim.ClearRecords();
	m_Sim.ClearGameCalls();
	size_t heapAfter = HeapBytesInUse();
	DWORD handlesAfter = HandleCount();
	EXPECT_EQ(handlesAfter, handlesBefore);
	// The core's per-player arrays alone are far more than this per cycle.
	EXPECT_LE(heapAfter, heapBefore + 4096) << "heap grew from " << heapBefore << " to " << heapAfter;
	FreeLibrary(sockets);
}

#ifndef VRL_E2E_METAMOD_P
// The host itself: a hook that leaves no result and a hook of an entry it
// does not serve are faults on record; a superseding hook keeps the call
// from the game and from the plugins after it still hear it.
TEST_F(MetaHostTest, HostRecordsPluginFaultsAndHonoursSupersede)
{
	LoadAndStart();
	int a = Join("a");
	typedef const char* (*HostFaultsFn)();
	void* symbol = VrlDlSym(m_Sim.LibraryHandle(), "metahost_faults");
	HostFaultsFn faults;
	memcpy(&faults, &symbol, sizeof(faults));
	ASSERT_NE(faults, nullptr);
	ASSERT_STREQ(faults(), "");

	Meta(std::string("load ") + VRL_MM_PROBE);
	ASSERT_TRUE(m_Sim.ConsoleContains("Loaded plugin 'Probe' successfully")) << m_Sim.ConsoleText();
	EXPECT_NE(std::string(faults()).find("Probe hooks enginefuncs_t entry 0, which this host does not serve"), std::string::npos)
		<< faults();
	m_Sim.RunFrame();
	EXPECT_NE(std::string(faults()).find("Probe left result 0 in DLL_FUNCTIONS entry 25"), std::string::npos) << faults();

	// Vorlin, loaded first, answers its own command before the probe
	// supersedes it; the game hears neither that nor any other.
	m_Sim.ClearRecords();
	m_Sim.ClearGameCalls();
	m_Sim.ClientCommand(a, "vorlin version");
	m_Sim.ClientCommand(a, "say hello");
	EXPECT_TRUE(ClientWasPrinted(a, VRL_E2E_VERSION_REPLY));
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnClientCommand), a), 0);

	Meta("unload Probe");
	EXPECT_TRUE(m_Sim.ConsoleContains("Unloaded plugin 'Probe'")) << m_Sim.ConsoleText();
	m_Sim.ClearGameCalls();
	m_Sim.ClientCommand(a, "say hello");
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnClientCommand), a), 1);
	// The faults were meant: the fixture's check of them is not.
	m_Sim.Unload();
}
#endif
