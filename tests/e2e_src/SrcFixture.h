#ifndef VRL_E2E_SRCFIXTURE_H
#define VRL_E2E_SRCFIXTURE_H

// vorlin_src in the Source simulator, loaded by one of the two loaders.
// Every test ends with no engine fault recorded, unless it expects some.

#include "Convar.h"
#include "SourceSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

enum
{
	TEAM_T = 2,
	TEAM_CT = 3,
	// The pair memory of the wall check is swept within six frames.
	SWEEP_FRAMES = 8,
	// One pass over the 54 checked variables with the answers.
	CVAR_PASS_FRAMES = 60,
};

class CSrcTest : public ::testing::TestWithParam<SrcLoader>
{
protected:
	static SrcSimConfig Config(SrcLoader loader)
	{
		SrcSimConfig config;
		config.strGameLibrary = VRL_SRC_STANDIN_GAME;
		config.strPlugin = VRL_SRC_PLUGIN;
		config.eLoader = loader;
		config.iMaxClients = 8;
		return config;
	}

	SrcLoader Loader() const { return GetParam(); }

	void Load(const SrcSimConfig& config)
	{
		ASSERT_TRUE(m_Sim.Load(config)) << m_Sim.GetError() << m_Sim.ConsoleText();
	}

	// The plugin loaded by this test's loader, then a map started.
	void LoadAndStart()
	{
		Load(Config(Loader()));
		ASSERT_TRUE(m_Sim.StartMap("de_vorlin"));
	}

	void TearDown() override
	{
		if (m_bFaultsExpected)
			return;
		std::string errors;
		for (const std::string& error : m_Sim.Errors())
			errors += error + "\n";
		EXPECT_TRUE(errors.empty()) << errors;
	}

	// Console text printed since the call.
	std::string ConsoleSince(size_t mark) const { return m_Sim.ConsoleText().substr(mark); }
	size_t ConsoleMark() const { return m_Sim.ConsoleText().size(); }

	// A server console line and what it printed.
	std::string Console(const std::string& line)
	{
		size_t mark = ConsoleMark();
		m_Sim.ServerConsole(line.c_str());
		return ConsoleSince(mark);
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

	// Lines the engine ran from its command buffer (the plugin's commands).
	std::vector<SrcExecutedCommand> BufferCommands() const
	{
		std::vector<SrcExecutedCommand> commands;
		for (const SrcExecutedCommand& command : m_Sim.ExecutedCommands())
			if (command.eSource == SrcExecutedCommand::BUFFER)
				commands.push_back(command);
		return commands;
	}

	int CountChatLines(const std::string& text) const
	{
		int count = 0;
		for (const SrcChatLine& line : m_Sim.ChatLines())
			if (line.strText == text)
				count++;
		return count;
	}

	CSourceSim m_Sim;
	bool m_bFaultsExpected = false;
};

inline std::string LoaderName(const ::testing::TestParamInfo<SrcLoader>& info)
{
	return info.param == SRC_LOADER_MMS ? "Metamod" : "ServerPlugin";
}

#define VRL_BOTH_LOADERS(suite) \
	INSTANTIATE_TEST_SUITE_P(Loaders, suite, ::testing::Values(SRC_LOADER_MMS, SRC_LOADER_VSP), LoaderName)

#endif
