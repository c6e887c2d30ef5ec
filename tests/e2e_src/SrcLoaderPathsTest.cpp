// The loaders' own paths as the engine and Metamod:Source take them: a
// load refused while the library is held, a second load through the same
// loader, a pause and its unpause with clients coming and going, a command
// typed while paused, and another plugin that refuses a player's put-in.

#include "SrcFixture.h"

#include <dlfcn.h>

namespace
{

#define REFUSED_TEXT "Vorlin is already loaded through the other loader"

class SrcLoaderPathsTest : public CSrcTest
{
protected:
	// The viewer stands in the open, every player given to Hide behind the
	// wall on the other team.
	void BuildWall(int viewer)
	{
		m_Sim.SetTeam(viewer, TEAM_T);
		m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
		ASSERT_GE(m_Sim.AddWorldBox(Vector{ 200.0f, -300.0f, -1000.0f }, Vector{ 300.0f, 300.0f, 1000.0f }), 0);
	}

	void Hide(int slot, float y)
	{
		m_Sim.SetTeam(slot, TEAM_CT);
		m_Sim.SetOrigin(slot, 500.0f, y, 0.0f);
	}

	// The viewer, and an enemy behind the wall.
	void JoinViewerAndEnemy()
	{
		m_iViewer = Join("viewer");
		m_iEnemy = Join("enemy", TEAM_CT);
		BuildWall(m_iViewer);
		Hide(m_iEnemy, 0.0f);
	}

	// The library as the test's loader holds it: hiding, answering, its
	// variable registered.
	void ExpectWorking(int viewer, int enemy)
	{
		m_Sim.RunFrames(3);
		EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, enemy));
		EXPECT_EQ(Console("vrl_wh"), "[VRL] AntiWallhack is enabled\n");
		EXPECT_NE(m_Sim.FindVar("vorlin_version"), nullptr);
	}

	// Through the test's loader; the library is plugin 0 of the engine's
	// list, or plugin 1 of Metamod:Source's.
	void PauseThrough(bool pause)
	{
		std::string text;
		if (Loader() == SRC_LOADER_MMS)
		{
			text = Console(pause ? "meta pause 1" : "meta unpause 1");
			EXPECT_EQ(text, pause ? "Plugin 1 has been paused.\n" : "Plugin 1 has been unpaused.\n");
		}
		else
		{
			text = Console(pause ? "plugin_pause 0" : "plugin_unpause 0");
			EXPECT_EQ(text, "");
		}
	}

	bool AskedAfter(int frame, int slot) const
	{
		for (const SrcCvarQuery& query : m_Sim.CvarQueries())
			if (query.iFrame > frame && query.iSlot == slot)
				return true;
		return false;
	}

	int m_iViewer = 0;
	int m_iEnemy = 0;
};

// The refused entry's Unload (the engine's, after a refused server-plugin
// load) leaves the instance of the other loader whole, both ways round.
TEST_P(SrcLoaderPathsTest, RefusedLoadThroughTheOtherLoaderLeavesTheFirstWhole)
{
	LoadAndStart();
	JoinViewerAndEnemy();
	const int viewer = m_iViewer;
	const int enemy = m_iEnemy;
	if (Loader() == SRC_LOADER_MMS)
	{
		size_t mark = m_Sim.ConsoleText().size();
		EXPECT_FALSE(m_Sim.LoadServerPlugin(VRL_SRC_PLUGIN));
		EXPECT_NE(m_Sim.ConsoleText().find("[VRL] " REFUSED_TEXT "\n", mark), std::string::npos);
	}
	else
	{
		EXPECT_EQ(m_Sim.LoadMetamodPlugin(VRL_SRC_PLUGIN), 0);
		EXPECT_NE(m_Sim.GetError().find(REFUSED_TEXT), std::string::npos) << m_Sim.GetError();
		// Listed as failed; no Unload reached the library.
		EXPECT_NE(Console("meta list").find("<FAILED> " VRL_SRC_PLUGIN), std::string::npos);
	}
	ExpectWorking(viewer, enemy);
	// A newcomer is taken by the holder.
	int late = Join("late", TEAM_CT);
	Hide(late, 100.0f);
	ExpectWorking(viewer, late);
}

// The engine hands the same object to a second load of the file; that load
// is refused, and the Unload of its record leaves the first record whole.
// Once the first goes, nothing of the library is left.
// Through the engine's loader only: Metamod:Source does not load a running
// file again.
class SrcServerPluginPathsTest : public SrcLoaderPathsTest
{
};

TEST_P(SrcServerPluginPathsTest, SecondServerPluginLoadIsRefusedAndItsUnloadLeavesTheFirst)
{
	LoadAndStart();
	JoinViewerAndEnemy();
	const int viewer = m_iViewer;
	const int enemy = m_iEnemy;
	EXPECT_NE(Console(std::string("plugin_load ") + VRL_SRC_PLUGIN).find("[VRL] " REFUSED_TEXT "\n"), std::string::npos);
	EXPECT_EQ(m_Sim.ServerPluginCount(), 1);
	EXPECT_EQ(m_Sim.CountConsole("[VRL] found "), 9);
	ExpectWorking(viewer, enemy);
	int late = Join("late", TEAM_CT);
	Hide(late, 100.0f);
	ExpectWorking(viewer, late);

	ASSERT_TRUE(m_Sim.UnloadServerPlugin(0));
	EXPECT_EQ(m_Sim.FindVar("vorlin_version"), nullptr);
	EXPECT_EQ(m_Sim.FindCommand("vrl_wh"), nullptr);
	m_Sim.RunFrames(2);
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, enemy));
}

// Who came and went while the library was paused is taken as he is at the
// unpause: a newcomer is hidden and asked, one who left is asked nothing,
// and a slot freed and taken again holds its new player. While paused,
// nothing of the library acts.
TEST_P(SrcLoaderPathsTest, UnpauseTakesTheClientsAsTheyAreThen)
{
	LoadAndStart();
	int viewer = Join("viewer");
	int enemy = Join("enemy", TEAM_CT);
	int leaver = Join("leaver", TEAM_CT);
	int gone = Join("gone", TEAM_CT);
	BuildWall(viewer);
	Hide(enemy, 0.0f);
	Hide(leaver, 50.0f);
	Hide(gone, -50.0f);
	m_Sim.RunFrames(3);
	ASSERT_FALSE(m_Sim.WasSentLastFrame(viewer, enemy));

	PauseThrough(true);
	m_Sim.RunFrames(3);
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, enemy)) << "the paused library hides nobody";
	const int leaverUser = m_Sim.GetUserId(leaver);
	ASSERT_TRUE(m_Sim.DisconnectClient(leaver));
	int taker = Join("taker", TEAM_CT);
	ASSERT_EQ(taker, leaver);
	ASSERT_NE(m_Sim.GetUserId(taker), leaverUser);
	int newcomer = Join("newcomer", TEAM_CT);
	ASSERT_TRUE(m_Sim.DisconnectClient(gone));
	Hide(taker, 50.0f);
	Hide(newcomer, 100.0f);
	m_Sim.RunFrames(3);

	PauseThrough(false);
	const int unpaused = m_Sim.GetFrame();
	m_Sim.RunFrames(3);
	EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, enemy));
	EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, taker));
	EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, newcomer));
	EXPECT_FALSE(m_Sim.WasSentLastFrame(newcomer, viewer));
	EXPECT_FALSE(m_Sim.WasSentLastFrame(taker, viewer));
	// A slot's next check starts 4.4 s after its last one began.
	m_Sim.RunFrames(320);
	EXPECT_TRUE(AskedAfter(unpaused, newcomer));
	EXPECT_TRUE(AskedAfter(unpaused, taker));
	EXPECT_FALSE(AskedAfter(unpaused, gone));
}

// The command's own words, while its hooks rest: a bare "vrl_wh" reports
// and changes nothing, also after a command with an argument.
TEST_P(SrcLoaderPathsTest, CommandTypedWhilePausedActsOnItsOwnWords)
{
	LoadAndStart();
	JoinViewerAndEnemy();
	const int viewer = m_iViewer;
	const int enemy = m_iEnemy;
	Console("vrl_wh 1");
	const std::string check = Console("vrl_cvarcheck");
	PauseThrough(true);
	EXPECT_EQ(Console("vrl_wh"), "[VRL] AntiWallhack is enabled\n");
	EXPECT_EQ(Console("vrl_cvarcheck"), check);
	PauseThrough(false);
	EXPECT_EQ(Console("vrl_cvarcheck"), check);
	ExpectWorking(viewer, enemy);
}

// Metamod:Source keeps a refused plugin listed as failed and tries the one
// its plugin list names again at each map end: once the engine's loader
// has let the library go, the next map end loads it.
// Under Metamod:Source only: the plugin list is its own.
class SrcMetamodPathsTest : public SrcLoaderPathsTest
{
};

TEST_P(SrcMetamodPathsTest, RefusedListedPluginIsTriedAgainAtEachMapEnd)
{
	LoadAndStart();
	ASSERT_TRUE(m_Sim.UnloadMetamodPlugin(1));
	ASSERT_TRUE(m_Sim.LoadServerPlugin(VRL_SRC_PLUGIN));
	EXPECT_EQ(m_Sim.LoadMetamodPlugin(VRL_SRC_PLUGIN), 0);
	EXPECT_EQ(Console("meta list"), "[2] <FAILED> " VRL_SRC_PLUGIN "\n");
	ASSERT_TRUE(m_Sim.StartMap("de_second"));
	EXPECT_EQ(Console("meta list"), "[3] <FAILED> " VRL_SRC_PLUGIN "\n");
	EXPECT_EQ(Console("meta pause 3"), "Pause failed: Plugin cannot be paused\n");

	ASSERT_TRUE(m_Sim.UnloadServerPlugin(0));
	ASSERT_TRUE(m_Sim.StartMap("de_third"));
	EXPECT_EQ(Console("meta list").find("[4] Vorlin "), 0u) << Console("meta list");
	JoinViewerAndEnemy();
	const int viewer = m_iViewer;
	const int enemy = m_iEnemy;
	ExpectWorking(viewer, enemy);
}

// A neighbour plugin supersedes one player's put-in: the game does not put
// him in, in either load order, and puts in everybody else once, who is
// recorded and hidden.
class SrcPutInNeighbourTest : public SrcLoaderPathsTest
{
protected:
	// The neighbour's library stays open: the host keeps its hook manager
	// until the host itself goes.
	void TearDown() override
	{
		if (m_pRemove)
			m_pRemove(m_Sim.GameClients());
		SrcLoaderPathsTest::TearDown();
	}

	// False (and a skip) where the neighbour is not built.
	bool StartNeighbour(const char* refused)
	{
#ifdef VRL_SRC_NEIGHBOUR_LIB
		m_pNeighbour = dlopen(VRL_SRC_NEIGHBOUR_LIB, RTLD_NOW | RTLD_LOCAL);
		EXPECT_NE(m_pNeighbour, nullptr) << dlerror();
		if (!m_pNeighbour)
			return false;
		typedef int (*StartFn)(void*, int, void*, const char*);
		StartFn start = reinterpret_cast<StartFn>(dlsym(m_pNeighbour, "VrlNeighbourRefusePutIn"));
		m_pRemove = reinterpret_cast<int (*)(void*)>(dlsym(m_pNeighbour, "VrlNeighbourRemove"));
		m_pSeen = reinterpret_cast<int (*)()>(dlsym(m_pNeighbour, "VrlNeighbourSeen"));
		m_pPutInItself = reinterpret_cast<void (*)(const char*)>(dlsym(m_pNeighbour, "VrlNeighbourPutInItself"));
		void* sh = m_Sim.MetamodApi()->MetaFactory("ISourceHook", nullptr, nullptr);
		EXPECT_TRUE(start && m_pRemove && m_pSeen && m_pPutInItself && sh);
		return start && m_pRemove && m_pSeen && m_pPutInItself && sh && start(sh, NEIGHBOUR_ID, m_Sim.GameClients(), refused) != 0;
#else
		(void)refused;
		return false;
#endif
	}

	// The neighbour refusing "refused" and Vorlin, in the test's load order,
	// and a map.
	void StartInOrder()
	{
		if (GetParam() == SRC_LOADER_NONE)
		{
			Load(GameConfig());
			ASSERT_TRUE(StartNeighbour("refused"));
			ASSERT_EQ(m_Sim.LoadMetamodPlugin(VRL_SRC_PLUGIN), 1) << m_Sim.GetError();
			ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
		}
		else
		{
			LoadAndStart(Config(SRC_LOADER_MMS));
			ASSERT_TRUE(StartNeighbour("refused"));
		}
	}

	enum
	{
		NEIGHBOUR_ID = 77,
	};
	void* m_pNeighbour = nullptr;
	int (*m_pRemove)(void*) = nullptr;
	int (*m_pSeen)() = nullptr;
	void (*m_pPutInItself)(const char*) = nullptr;
};

TEST_P(SrcPutInNeighbourTest, SupersededPutInIsNotRunAndTheOthersRunOnce)
{
#ifndef VRL_SRC_NEIGHBOUR_LIB
	GTEST_SKIP() << "the neighbour plugin needs the real SourceHook's source (VRL_HOSTS_DIR/sourcehook-1.8)";
#endif
	ASSERT_NO_FATAL_FAILURE(StartInOrder());
	m_Sim.ClearGameCalls();
	int viewer = Join("viewer");
	int refused = Join("refused", TEAM_CT);
	int enemy = Join("enemy", TEAM_CT);
	EXPECT_EQ(m_pSeen(), 3);
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTPUTINSERVER, refused), 0);
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTPUTINSERVER, viewer), 1);
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTPUTINSERVER, enemy), 1);
	BuildWall(viewer);
	Hide(enemy, 0.0f);
	ExpectWorking(viewer, enemy);
	m_Sim.ClientCommand(enemy, "vorlin version");
	EXPECT_FALSE(m_Sim.ClientPrints().empty()) << "the enemy has his record";
}

// A neighbour that supersedes a put-in and runs the game's function itself:
// the game has made the player, who is recorded and hidden like the others.
TEST_P(SrcPutInNeighbourTest, PutInTheNeighbourRunsItselfIsTaken)
{
#ifndef VRL_SRC_NEIGHBOUR_LIB
	GTEST_SKIP() << "the neighbour plugin needs the real SourceHook's source (VRL_HOSTS_DIR/sourcehook-1.8)";
#endif
	ASSERT_NO_FATAL_FAILURE(StartInOrder());
	m_pPutInItself("itself");
	m_Sim.ClearGameCalls();
	int viewer = Join("viewer");
	int itself = Join("itself", TEAM_CT);
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTPUTINSERVER, itself), 1);
	BuildWall(viewer);
	Hide(itself, 0.0f);
	ExpectWorking(viewer, itself);
	// As a viewer too: an enemy behind the wall is withheld from him.
	m_Sim.SetOrigin(itself, 0.0f, 0.0f, 0.0f);
	m_Sim.SetTeam(viewer, TEAM_T);
	Hide(viewer, 0.0f);
	m_Sim.SetTeam(itself, TEAM_T);
	m_Sim.RunFrames(3);
	EXPECT_FALSE(m_Sim.WasSentLastFrame(itself, viewer));
}

VRL_BOTH_LOADERS(SrcLoaderPathsTest);
INSTANTIATE_TEST_SUITE_P(Loaders, SrcServerPluginPathsTest, ::testing::Values(SRC_LOADER_VSP), LoaderName);
INSTANTIATE_TEST_SUITE_P(Loaders, SrcMetamodPathsTest, ::testing::Values(SRC_LOADER_MMS), LoaderName);

// Under Metamod:Source, in both load orders.
INSTANTIATE_TEST_SUITE_P(Orders, SrcPutInNeighbourTest, ::testing::Values(SRC_LOADER_NONE, SRC_LOADER_MMS),
	[](const ::testing::TestParamInfo<SrcLoader>& order) {
		return std::string(order.param == SRC_LOADER_NONE ? "NeighbourFirst" : "VorlinFirst");
	});

} // namespace
