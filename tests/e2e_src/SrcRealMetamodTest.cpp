// vorlin_src under the real Metamod:Source, installed in a server tree as
// an admin lays it out: addons/metamod.vdf names its loader, which the
// engine loads as a server plugin before the game's GameInit; the core
// loads its plugin list at GameInit and at each map end.

#include "SrcFixture.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

class SrcRealMetamodTest : public CSrcTest
{
protected:
	void SetUp() override
	{
		if (!*VRL_REAL_MMS_ROOT)
			GTEST_SKIP() << "the real Metamod:Source is not built";
	}

	// The tree's server, no plugin of the test's own loaded yet.
	static SrcSimConfig TreeConfig(const char* root)
	{
		SrcSimConfig config = GameConfig();
		config.strServerRoot = root;
		return config;
	}

	// The id of the plugin "meta list" shows as Vorlin, 0 when none.
	int ListedVorlinId()
	{
		std::string list = Console("meta list");
		size_t at = list.find("Vorlin");
		if (at == std::string::npos)
			return 0;
		size_t line = list.rfind('\n', at);
		line = line == std::string::npos ? 0 : line + 1;
		while (line < list.size() && !isdigit(static_cast<unsigned char>(list[line])))
			line++;
		return atoi(list.c_str() + line);
	}
	// Three players join, the plugin hides the one behind a wall, they go.
	void ExpectHiding()
	{
		int viewer = Join("viewer", TEAM_T);
		int enemy = Join("enemy", TEAM_CT);
		int mate = Join("mate", TEAM_T);
		ExpectHidingBehindAWall(viewer, enemy, mate);
		for (int slot : { viewer, enemy, mate })
			m_Sim.DisconnectClient(slot);
	}

	void ExpectGone()
	{
		EXPECT_EQ(m_Sim.FindVar("vorlin_version"), nullptr);
		EXPECT_EQ(m_Sim.FindCommand("vrl_wh"), nullptr);
		EXPECT_NE(Console("vrl_wh").find("Unknown command \"vrl_wh\""), std::string::npos);
	}
};

TEST_F(SrcRealMetamodTest, AnswersMetaVersionOnceTheGameHasStarted)
{
	Load(TreeConfig(VRL_REAL_MMS_ROOT));
	EXPECT_EQ(m_Sim.ServerPluginCount(), 1) << m_Sim.ConsoleText();
	EXPECT_TRUE(m_Sim.RealMetamod()) << m_Sim.ConsoleText();
	std::string version = Console("meta version");
	EXPECT_NE(version.find("Metamod:Source version "), std::string::npos) << version;
	EXPECT_NE(version.find("Loaded As: Valve Server Plugin"), std::string::npos) << version;
	EXPECT_NE(m_Sim.ConsoleText().find("[META] Loaded 0 plugins."), std::string::npos) << m_Sim.ConsoleText();
}

// Both install paths load the plugin at GameInit, before the first map; it
// stays through map changes, which load nothing twice.
TEST_F(SrcRealMetamodTest, InstallPathsLoadThePluginAndItStaysThroughMapChanges)
{
	struct Tree
	{
		const char* pszName;
		const char* pszRoot;
	};
	const Tree trees[] = {
		{ "metaplugins.ini", VRL_REAL_MMS_INI_ROOT },
		{ "vorlin.vdf", VRL_REAL_MMS_VDF_ROOT },
	};
	for (const Tree& tree : trees)
	{
		SCOPED_TRACE(tree.pszName);
		Load(TreeConfig(tree.pszRoot));
		EXPECT_NE(m_Sim.ConsoleText().find("[META] Loaded 1 plugin."), std::string::npos) << m_Sim.ConsoleText();
		int id = ListedVorlinId();
		ASSERT_GT(id, 0) << Console("meta list");
		ASSERT_NE(m_Sim.FindVar("vorlin_version"), nullptr);
		for (const char* map : { "de_vorlin", "de_second", "de_third" })
		{
			SCOPED_TRACE(map);
			ASSERT_TRUE(m_Sim.StartMap(map));
			ExpectHiding();
			EXPECT_EQ(ListedVorlinId(), id);
		}
		EXPECT_NE(m_Sim.ConsoleText().find("(1 already loaded)"), std::string::npos) << m_Sim.ConsoleText();
		m_Sim.Unload();
		ExpectNoFaults();
		EXPECT_EQ(MappingCount("vorlin_src.so"), 0);
	}
}

// What an admin reads of it: its line in the list, its information, its
// nine commands.
TEST_F(SrcRealMetamodTest, ListInfoAndCommands)
{
	Load(TreeConfig(VRL_REAL_MMS_VDF_ROOT));
	ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
	int id = ListedVorlinId();
	ASSERT_GT(id, 0);
	std::string list = Console("meta list");
	EXPECT_NE(list.find("Listing 1 plugin:"), std::string::npos) << list;
	std::string info = Console("meta info " + std::to_string(id));
	EXPECT_NE(info.find("Vorlin"), std::string::npos) << info;
	EXPECT_NE(info.find("is running"), std::string::npos) << info;
	std::string cmds = Console("meta cmds " + std::to_string(id));
	for (const char* command : { "vorlin", "vrl_wh", "vrl_antinoflash", "vrl_cvarcheck", "vrl_listcvars",
		     "vrl_registercvar", "vrl_removecvar", "vrl_rcon", "showheadrev" })
		EXPECT_NE(cmds.find(std::string("] ") + command + "\n"), std::string::npos) << command << "\n" << cmds;
}

// Unloaded and loaded again mid-map, several times: nothing of it is left
// between, and each load hides at once.
TEST_F(SrcRealMetamodTest, UnloadAndLoadMidMap)
{
	Load(TreeConfig(VRL_REAL_MMS_ROOT));
	ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
	// A load in the server's first frames waits for the next map.
	m_Sim.RunFrames(2);
	for (int cycle = 0; cycle < 5; cycle++)
	{
		SCOPED_TRACE(testing::Message() << "cycle " << cycle);
		std::string loaded = Console(std::string("meta load ") + VRL_SRC_PLUGIN);
		ASSERT_NE(loaded.find("loaded with id"), std::string::npos) << loaded;
		int id = ListedVorlinId();
		ASSERT_GT(id, 0);
		m_Sim.RunFrame();
		ExpectHiding();
		std::string unloaded = Console("meta unload " + std::to_string(id));
		EXPECT_NE(unloaded.find("Plugin " + std::to_string(id) + " unloaded."), std::string::npos) << unloaded;
		m_Sim.RunFrames(2);
		ExpectGone();
		EXPECT_EQ(MappingCount("vorlin_src.so"), 0);
		ASSERT_TRUE(m_Sim.Errors().empty()) << m_Sim.Errors()[0];
	}
}

// One loader at a time: loaded through Metamod:Source, the engine's
// plugin_load is refused, and the other way round; the first keeps working.
TEST_F(SrcRealMetamodTest, EachLoaderRefusesWhileTheOtherHoldsThePlugin)
{
	Load(TreeConfig(VRL_REAL_MMS_ROOT));
	ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
	// A load in the server's first frames waits for the next map.
	m_Sim.RunFrames(2);
	ASSERT_NE(Console(std::string("meta load ") + VRL_SRC_PLUGIN).find("loaded with id"), std::string::npos);
	std::string refused = Console(std::string("plugin_load ") + VRL_SRC_PLUGIN);
	EXPECT_NE(refused.find("Vorlin is already loaded through the other loader"), std::string::npos) << refused;
	EXPECT_EQ(m_Sim.ServerPluginIndex(VRL_SRC_PLUGIN), -1);
	ExpectHiding();
	ASSERT_NE(Console("meta unload " + std::to_string(ListedVorlinId())).find("unloaded."), std::string::npos);

	ASSERT_NE(Console(std::string("plugin_load ") + VRL_SRC_PLUGIN).find("Loaded plugin"), std::string::npos);
	refused = Console(std::string("meta load ") + VRL_SRC_PLUGIN);
	EXPECT_NE(refused.find("Vorlin is already loaded through the other loader"), std::string::npos) << refused;
	ASSERT_TRUE(m_Sim.StartMap("de_second"));
	ExpectHiding();
	int index = m_Sim.ServerPluginIndex(VRL_SRC_PLUGIN);
	ASSERT_GT(index, 0);
	ASSERT_TRUE(m_Sim.UnloadServerPlugin(index));
	m_Sim.RunFrame();
	ExpectGone();
}

// A plugin its list names and whose load is refused stays listed as
// failed and is tried again at each map end, until it loads.
TEST_F(SrcRealMetamodTest, RefusedListedPluginIsTriedAgainAtEachMapEnd)
{
	SrcSimConfig config = TreeConfig(VRL_REAL_MMS_INI_ROOT);
	config.eLoader = SRC_LOADER_VSP;
	config.strPlugin = VRL_SRC_PLUGIN;
	Load(config);
	std::string list = Console("meta list");
	EXPECT_NE(list.find("] <FAILED>"), std::string::npos) << list;
	ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
	ASSERT_TRUE(m_Sim.StartMap("de_second"));
	list = Console("meta list");
	EXPECT_NE(list.find("] <FAILED>"), std::string::npos) << list;
	EXPECT_EQ(ListedVorlinId(), 0);
	ExpectHiding();

	int index = m_Sim.ServerPluginIndex(VRL_SRC_PLUGIN);
	ASSERT_GT(index, 0);
	ASSERT_TRUE(m_Sim.UnloadServerPlugin(index));
	ASSERT_TRUE(m_Sim.StartMap("de_third"));
	EXPECT_GT(ListedVorlinId(), 0) << Console("meta list");
	ExpectHiding();
}

// A library the host closes itself is checked as one the simulator closed:
// a vtable slot left pointing into it (planted here) is found at the next
// frame.
TEST_F(SrcRealMetamodTest, LeftoverInALibraryTheHostClosedIsFound)
{
	Load(TreeConfig(VRL_REAL_MMS_ROOT));
	ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
	m_Sim.RunFrames(2);
	ASSERT_NE(Console(std::string("meta load ") + VRL_SRC_PLUGIN).find("loaded with id"), std::string::npos);
	void* library = dlopen(VRL_SRC_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
	ASSERT_NE(library, nullptr);
	void* inside = dlsym(library, "CreateInterface");
	dlclose(library);
	ASSERT_NE(inside, nullptr);

	const int slot = 9; // GetTickInterval, which nothing calls here
	void** table = *reinterpret_cast<void***>(m_Sim.GameDLL());
	uintptr_t page = reinterpret_cast<uintptr_t>(&table[slot]) & ~static_cast<uintptr_t>(sysconf(_SC_PAGESIZE) - 1);
	ASSERT_EQ(mprotect(reinterpret_cast<void*>(page), static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ | PROT_WRITE), 0);
	void* saved = table[slot];
	table[slot] = inside;
	ASSERT_NE(Console("meta unload " + std::to_string(ListedVorlinId())).find("unloaded."), std::string::npos);
	m_Sim.RunFrame();
	table[slot] = saved;
	m_bFaultsExpected = true;
	EXPECT_TRUE(HasError("(closed by its host) on the game's ServerGameDLL, slot 9")) << (m_Sim.Errors().empty() ? "" : m_Sim.Errors()[0]);
}

} // namespace
