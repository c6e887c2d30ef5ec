#ifndef VRL_SRCSIMFIXTURE_H
#define VRL_SRCSIMFIXTURE_H

// The Source simulator with its stand-in game, for the simulator's own tests
// and the end-to-end tests alike. Every test ends with no engine fault
// recorded, unless it expects some.

#include "SourceSim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CSrcSimTest : public ::testing::Test
{
protected:
	static SrcSimConfig GameConfig()
	{
		SrcSimConfig config;
		config.strGameLibrary = VRL_SRC_STANDIN_GAME;
		config.iMaxClients = 8;
		return config;
	}

	// A plugin loaded by loader at Load.
	static SrcSimConfig PluginConfig(const char* plugin, SrcLoader loader)
	{
		SrcSimConfig config = GameConfig();
		config.strPlugin = plugin;
		config.eLoader = loader;
		return config;
	}

	// Whatever was loaded before is unloaded first, and its faults checked.
	void Load(const SrcSimConfig& config)
	{
		m_Sim.Unload();
		ExpectNoFaults();
		ASSERT_TRUE(m_Sim.Load(config)) << m_Sim.GetError() << m_Sim.ConsoleText();
	}

	void LoadAndStart(const SrcSimConfig& config, const char* map)
	{
		Load(config);
		ASSERT_TRUE(m_Sim.StartMap(map));
	}

	// The unload's faults count too.
	void TearDown() override
	{
		m_Sim.Unload();
		ExpectNoFaults();
	}

	void ExpectNoFaults() const
	{
		if (m_bFaultsExpected)
			return;
		std::string errors;
		for (const std::string& error : m_Sim.Errors())
			errors += error + "\n";
		EXPECT_TRUE(errors.empty()) << errors;
	}

	bool HasError(const std::string& part) const
	{
		for (const std::string& error : m_Sim.Errors())
			if (error.find(part) != std::string::npos)
				return true;
		return false;
	}

	// The calls of one kind that reached the game.
	std::vector<SrcGameCall> GameCallsOf(int kind) const
	{
		std::vector<SrcGameCall> calls;
		for (const SrcGameCall& call : m_Sim.GameCalls())
			if (call.iKind == kind)
				calls.push_back(call);
		return calls;
	}

	CSourceSim m_Sim;
	bool m_bFaultsExpected = false;
};

#endif
