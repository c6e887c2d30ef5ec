#ifndef VRL_GSIMFIXTURE_H
#define VRL_GSIMFIXTURE_H

// The simulator with the stand-in mod loaded directly as the game library
// and a map running. Every test ends with no engine fault recorded.

#include "GoldSrcSim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CGSimTest : public ::testing::Test
{
protected:
	static SimConfig StandinConfig()
	{
		SimConfig config;
		config.strGameLibrary = VRL_STANDIN_CS;
		config.strGameDir = VRL_STANDIN_GAMEDIR;
		config.iMaxClients = 8;
		return config;
	}

	void SetUp() override
	{
		ASSERT_TRUE(m_Sim.Load(StandinConfig())) << m_Sim.GetError();
		ASSERT_TRUE(m_Sim.HasStandin());
		ASSERT_TRUE(m_Sim.StartMap("de_test"));
	}

	void TearDown() override
	{
		std::string errors;
		for (const std::string& error : m_Sim.Errors())
			errors += error + "\n";
		EXPECT_TRUE(errors.empty()) << errors;
	}

	const enginefuncs_t& Eng() const { return m_Sim.EngineTable(); }

	std::vector<SimGameCall> CallsOf(int kind, int entry) const
	{
		std::vector<SimGameCall> out;
		for (const SimGameCall& call : m_Sim.GameCalls())
			if (call.iKind == kind && call.iEntry == entry)
				out.push_back(call);
		return out;
	}

	std::vector<SimGameCall> DllCalls(int entry) const { return CallsOf(STANDIN_KIND_DLL, entry); }

	CGoldSrcSim m_Sim;
};

#endif
