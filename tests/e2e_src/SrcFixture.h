#ifndef VRL_E2E_SRCFIXTURE_H
#define VRL_E2E_SRCFIXTURE_H

// vorlin_src in the Source simulator, loaded by one of the two loaders.

#include "Convar.h"
#include "SrcSimFixture.h"

#include <fstream>
#include <set>
#include <string>
#include <vector>

enum
{
	TEAM_T = 2,
	TEAM_CT = 3,
	// One pass over the 54 checked variables with the answers.
	CVAR_PASS_FRAMES = 60,
};

class CSrcTest : public CSrcSimTest, public ::testing::WithParamInterface<SrcLoader>
{
protected:
	static SrcSimConfig Config(SrcLoader loader) { return PluginConfig(VRL_SRC_PLUGIN, loader); }

	SrcLoader Loader() const { return GetParam(); }

	// The plugin loaded as configured, then a map started.
	void LoadAndStart(const SrcSimConfig& config) { CSrcSimTest::LoadAndStart(config, "de_vorlin"); }
	// By this test's loader.
	void LoadAndStart() { LoadAndStart(Config(Loader())); }

	// A server console line and what it printed.
	std::string Console(const std::string& line)
	{
		size_t mark = m_Sim.ConsoleText().size();
		m_Sim.ServerConsole(line.c_str());
		return m_Sim.ConsoleText().substr(mark);
	}

	// A human client of team enters; its slot.
	int Join(const char* name, int team = TEAM_T)
	{
		int slot = m_Sim.ConnectClient(name);
		EXPECT_NE(slot, 0) << name;
		if (slot)
			m_Sim.SetTeam(slot, team);
		return slot;
	}

	// The core runs: the enemy behind a wall is withheld from the viewer
	// while the teammate in the open is sent, and its command answers.
	void ExpectHidingBehindAWall(int viewer, int enemy, int mate)
	{
		// A map start puts the players in anew, with no team.
		m_Sim.SetTeam(viewer, TEAM_T);
		m_Sim.SetTeam(enemy, TEAM_CT);
		m_Sim.SetTeam(mate, TEAM_T);
		m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
		m_Sim.SetOrigin(enemy, 500.0f, 0.0f, 0.0f);
		m_Sim.SetOrigin(mate, 0.0f, 500.0f, 0.0f);
		ASSERT_GE(m_Sim.AddWorldBox(Vector{ 200.0f, -300.0f, -1000.0f }, Vector{ 300.0f, 300.0f, 1000.0f }), 0);
		m_Sim.RunFrames(5);
		EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, enemy));
		EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, mate));
		EXPECT_EQ(Console("vrl_wh"), "[VRL] AntiWallhack is enabled\n");
	}

	int CountChatLines(const std::string& text) const
	{
		int count = 0;
		for (const SrcChatLine& line : m_Sim.ChatLines())
			if (line.strText == text)
				count++;
		return count;
	}
};

// File mappings of the process whose path holds part: a library that
// stays loaded keeps its own.
inline int MappingCount(const char* part = "/")
{
	std::ifstream maps("/proc/self/maps");
	std::string line;
	int count = 0;
	while (std::getline(maps, line))
		if (line.find(part) != std::string::npos)
			count++;
	return count;
}

inline std::string LoaderName(const ::testing::TestParamInfo<SrcLoader>& info)
{
	return info.param == SRC_LOADER_MMS ? "Metamod" : "ServerPlugin";
}

#define VRL_BOTH_LOADERS(suite) \
	INSTANTIATE_TEST_SUITE_P(Loaders, suite, ::testing::Values(SRC_LOADER_MMS, SRC_LOADER_VSP), LoaderName)

#endif
