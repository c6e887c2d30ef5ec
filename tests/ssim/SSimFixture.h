#ifndef VRL_SSIMFIXTURE_H
#define VRL_SSIMFIXTURE_H

// The Source simulator with its stand-in game, optionally the small test
// plugin loaded by one of the two loaders. Every test runs in its own
// process and ends with no engine fault recorded, unless it expects some.

#include "SourceSim.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VRL_SSIM_SANITIZED 1
#endif

#include <string>
#include <vector>

class CSSimTest : public ::testing::Test
{
protected:
	static SrcSimConfig GameConfig()
	{
		SrcSimConfig config;
		config.strGameLibrary = VRL_SRC_STANDIN_GAME;
		config.iMaxClients = 8;
		return config;
	}

	static SrcSimConfig PluginConfig(SrcLoader loader)
	{
		SrcSimConfig config = GameConfig();
		config.strPlugin = VRL_SSIM_PLUGIN;
		config.eLoader = loader;
		return config;
	}

	void Load(const SrcSimConfig& config)
	{
		ASSERT_TRUE(m_Sim.Load(config)) << m_Sim.GetError();
	}

	void LoadAndStart(const SrcSimConfig& config)
	{
		Load(config);
		ASSERT_TRUE(m_Sim.StartMap("de_ssim"));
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

	// For a test whose plugin leaves its state behind on purpose: what it
	// allocates from here on is not a leak to report.
	static void LeaksExpected()
	{
#ifdef VRL_SSIM_SANITIZED
		__lsan_disable();
#endif
	}

	bool HasError(const std::string& part) const
	{
		for (const std::string& error : m_Sim.Errors())
			if (error.find(part) != std::string::npos)
				return true;
		return false;
	}

	std::vector<int> GameKinds() const
	{
		std::vector<int> kinds;
		for (const SrcGameCall& call : m_Sim.GameCalls())
			if (call.iKind != SRC_GAME_GAMEFRAME)
				kinds.push_back(call.iKind);
		return kinds;
	}

	CSourceSim m_Sim;
	bool m_bFaultsExpected = false;
};

// A virtual method called by its slot, as a plugin that knows only the
// slot number calls it (GCC i386: this first; a returned class comes back
// through a hidden pointer before it).
template <typename R, typename... A>
R CallSlot(void* object, int slot, A... args)
{
	typedef R (*Fn)(void*, A...);
	Fn fn = reinterpret_cast<Fn>((*reinterpret_cast<void***>(object))[slot]);
	return fn(object, args...);
}

template <typename T>
T FieldAt(const void* object, int offset)
{
	T value;
	memcpy(&value, static_cast<const char*>(object) + offset, sizeof(value));
	return value;
}

#endif
