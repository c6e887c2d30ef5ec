// Both loaders in one process: a server with the library in the engine's
// plugin list and in Metamod:Source's. The library serves one of them at a
// time; the test's loader is the first.

#include "SrcFixture.h"

namespace
{

#define OTHER_LOADER "Vorlin is already loaded through the other loader"

class SrcTwoLoadersTest : public CSrcTest
{
protected:
	static SrcLoader Other(SrcLoader loader) { return loader == SRC_LOADER_MMS ? SRC_LOADER_VSP : SRC_LOADER_MMS; }

	bool LoadThrough(SrcLoader loader)
	{
		if (loader == SRC_LOADER_MMS)
		{
			m_iMetamodId = m_Sim.LoadMetamodPlugin(VRL_SRC_PLUGIN);
			return m_iMetamodId != 0;
		}
		return m_Sim.LoadServerPlugin(VRL_SRC_PLUGIN);
	}

	bool UnloadThrough(SrcLoader loader)
	{
		if (loader == SRC_LOADER_MMS)
			return m_Sim.UnloadMetamodPlugin(m_iMetamodId);
		// The host's own object, or a host's loader, may stand before the
		// library in the list.
		int index = m_Sim.ServerPluginIndex(VRL_SRC_PLUGIN);
		return index >= 0 && m_Sim.UnloadServerPlugin(index);
	}

	int m_iMetamodId = 1;
};

TEST_P(SrcTwoLoadersTest, SecondLoaderIsRefusedUntilTheFirstUnloads)
{
	const SrcLoader first = Loader();
	const SrcLoader second = Other(first);
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int enemy = Join("enemy", TEAM_CT);
	m_Sim.RunFrames(3);

	size_t mark = m_Sim.ConsoleText().size();
	ASSERT_FALSE(LoadThrough(second));
	if (second == SRC_LOADER_MMS)
	{
		EXPECT_NE(m_Sim.GetError().find(OTHER_LOADER), std::string::npos) << m_Sim.GetError();
	}
	else
	{
		EXPECT_EQ(m_Sim.ConsoleText().substr(mark).find("found "), std::string::npos) << "no interface search";
		EXPECT_NE(m_Sim.ConsoleText().find("[VRL] " OTHER_LOADER "\n", mark), std::string::npos);
	}
	EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), 54);

	// A player entering now is hooked by the first loader's instance, and
	// every update after it is built through the first loader's hooks.
	int mate = Join("mate", TEAM_T);
	ExpectHidingBehindAWall(viewer, enemy, mate);
	m_Sim.ClientCommand(viewer, "vorlin version");
	EXPECT_FALSE(m_Sim.ClientPrints().empty());

	// Once the first has gone, the other entry loads and works.
	ASSERT_TRUE(UnloadThrough(first));
	EXPECT_EQ(m_Sim.FindVar("vorlin_version"), nullptr);
	ASSERT_TRUE(LoadThrough(second)) << m_Sim.GetError();
	ASSERT_TRUE(m_Sim.StartMap("de_second"));
	ExpectHidingBehindAWall(viewer, enemy, mate);
	ASSERT_TRUE(UnloadThrough(second));
	ASSERT_TRUE(LoadThrough(first)) << m_Sim.GetError();
}

VRL_BOTH_LOADERS(SrcTwoLoadersTest);

} // namespace
