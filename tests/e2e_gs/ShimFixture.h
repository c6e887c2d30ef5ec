#ifndef VRL_E2E_SHIMFIXTURE_H
#define VRL_E2E_SHIMFIXTURE_H

// The real shim of the build (vorlin_gs, or vorlin_gs_win under wine) loaded
// by the GoldSrc server simulator in front of the stand-in mod; built with
// VRL_E2E_METAMOD, the same tests run vorlin_mm_win under our Metamod host,
// which the simulator loads in front of the stand-in mod. Every test runs in its own process (the shim's state is
// process-wide), starts from a loaded shim and ends by checking that the
// simulator saw no engine fault.

#include "GoldSrcSim.h"
#include "StandinApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

enum
{
	TEAM_T = 1,
	TEAM_CT = 2,
	// The pair memory of the wall check is swept within six frames.
	SWEEP_FRAMES = 8,
};

// A wall across the x axis between x 200 and 300.
void BuildWall(CGoldSrcSim& sim);

// The version reply's first line: the shims mark themselves standalone.
#ifdef VRL_E2E_METAMOD
#define VRL_E2E_VERSION_REPLY "version 1.4.1.2b (rev1728)\n"
#else
#define VRL_E2E_VERSION_REPLY "version 1.4.1.2b (rev1728) (STANDALONE)"
#endif

class ShimTest : public ::testing::Test
{
protected:
	CGoldSrcSim m_Sim;

	// The shim in front of the stand-in mod's "cs" copy, 8 slots.
	static SimConfig DefaultConfig();

	void TearDown() override;

	void Load(const SimConfig& config);
	void LoadAndStart();

	// Connects and enters a human client; fails the test on refusal.
	int Join(const char* name, int team = 0);

	// An export of the shim, looked up as the engine does.
	void* ShimSymbol(const char* name) const;

	// Runs frames until the client has answered a query of name (at most
	// maxFrames); false when no answer came.
	bool RunUntilAnswered(int slot, const char* name, int maxFrames = 1000);

	int CountChatLines(const std::string& text) const;
	bool ClientWasPrinted(int slot, const std::string& part) const;
	int CountConsole(const std::string& text) const;
	int CountGameCalls(int kind, int entry, int edict = -2, int other = -2) const;
	// The server commands registered, less the Metamod host's own.
	std::vector<std::string> LibraryCommands() const;
	// Server console commands run from the command buffer.
	std::vector<SimExecutedCommand> BufferCommands() const;
};

// Entries in which two tables of function pointers differ.
std::vector<int> DifferingEntries(const void* a, const void* b, int count);

// The file a code address lies in, as the dynamic loader names it, in the
// form of RealPath.
std::string FileOf(const void* address);

// A path made absolute and plain (Windows: drive letter, backslashes, one
// case), so that two names of one file compare equal.
std::string RealPath(const char* path);

// The library at path if the process has it loaded already (null if not);
// give it back with ReleaseLibrary.
void* LoadedLibrary(const char* path);
void ReleaseLibrary(void* library);

#endif
