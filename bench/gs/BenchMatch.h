#ifndef VRL_BENCHMATCH_H
#define VRL_BENCHMATCH_H

// A small match for the benchmarks: the simulator with a game library (the
// shim in front of the stand-in mod, or the stand-in alone), 32 slots, 1 ms
// frames, a square arena with a few walls and pillars, and n human clients
// of two teams walking small circles around their spots. Everything follows
// the frame count, so two runs of the same options make the same calls.

#include "GoldSrcSim.h"

#include <string>

struct BenchMatchOptions
{
	std::string strLibrary;    // the library the engine loads
	bool bStandinAlone = false; // strLibrary is the stand-in itself
	int iPlayers = 32;         // human clients, slots 1..n
	int iBots = 0;             // bots after them
	// The busy match of the allocation run: flashes, deaths and spectators,
	// forbidden answers, rcon changes, admin commands and reconnections.
	bool bEverything = false;
};

enum
{
	BENCH_MAX_CLIENTS = 32,
};

// What the library did over the frames run, from the simulator's records.
struct BenchActivity
{
	long long llCvarQueries;
	long long llCvarAnswers;
	long long llChatLines;
	long long llScreenFades;
	long long llKicks;
	long long llCommands;    // console and command-buffer commands run
	long long llWithheld;    // player entities withheld from a client update
};

class CBenchMatch
{
public:
	CGoldSrcSim m_Sim;

	// Loads the library, starts the map, builds the arena. Clients join
	// with JoinAll. False with a message in GetError().
	bool Start(const BenchMatchOptions& options, ISimWatch* watch);
	void JoinAll();
	// One server frame: movement first, then the frame itself; records the
	// simulator keeps are dropped afterwards so memory stays flat.
	void Frame();
	void Finish();

	int GetFrame() const { return m_iFrame; }
	int Faults() const { return m_iFaults; }
	const BenchActivity& Activity() const { return m_Activity; }
	const std::string& GetError() const { return m_strError; }
	const std::string& FirstFault() const { return m_strFirstFault; }

private:
	void Place(int slot);
	void Busy();

	BenchMatchOptions m_Options;
	int m_iFrame = 0;
	int m_iFaults = 0;
	BenchActivity m_Activity = {};
	std::string m_strError;
	std::string m_strFirstFault;
	float m_vecSpot[BENCH_MAX_CLIENTS + 1][2];
};

// Monotonic clock in nanoseconds.
long long BenchNow();

#endif
