#ifndef VRL_SSIMFIXTURE_H
#define VRL_SSIMFIXTURE_H

// The Source simulator with its stand-in game, optionally the small test
// plugin loaded by one of the two loaders. Every test runs in its own
// process.

#include "SrcSimFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VRL_SSIM_SANITIZED 1
#endif

#include <string.h>

#include <vector>

class CSSimTest : public CSrcSimTest
{
protected:
	static SrcSimConfig PluginConfig(SrcLoader loader) { return CSrcSimTest::PluginConfig(VRL_SSIM_PLUGIN, loader); }

	void LoadAndStart(const SrcSimConfig& config) { CSrcSimTest::LoadAndStart(config, "de_ssim"); }

	// For a test whose plugin leaves its state behind on purpose: what it
	// allocates from here on is not a leak to report.
	static void LeaksExpected()
	{
#ifdef VRL_SSIM_SANITIZED
		__lsan_disable();
#endif
	}

	std::vector<int> GameKinds() const
	{
		std::vector<int> kinds;
		for (const SrcGameCall& call : m_Sim.GameCalls())
			if (call.iKind != SRC_GAME_GAMEFRAME)
				kinds.push_back(call.iKind);
		return kinds;
	}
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
