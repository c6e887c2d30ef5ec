#ifndef VRL_BENCHPAIRS_H
#define VRL_BENCHPAIRS_H

// The kinds of viewer/target pair that CVorlin::CheckTransmit tells apart,
// each set up once on the test binding so that one call of the kind can be
// repeated: the same answer and the same traces every time.

#include "TestServer.h"

class CPlayer;

enum BenchPairKind
{
	PAIR_NOT_A_PLAYER,     // entity index beyond the player slots
	PAIR_TEAMMATE,         // same team: the wall test stops at the team check
	PAIR_BOT_VIEWER,       // bots are sent nobody
	PAIR_FLASHED_VIEWER,   // fully flashed until far in the future
	PAIR_VISIBLE_ENEMY,    // nothing between: the first trace is clear
	PAIR_HIDDEN_ENEMY,     // behind a wall, latencies too far apart to remember: 17 traces
	PAIR_REMEMBERED,       // behind a wall, found hidden both ways: answered from the pair memory
	PAIR_KIND_COUNT
};

struct BenchPair
{
	const char* pszName;   // short name for tables
	CPlayer* pViewer;
	int iTarget;           // entity index
	bool bExpectSent;
	int iExpectTraces;     // world traces per call
	// The engine's share: the world traces one call makes, as segments
	// (eye to corner), so that their cost can be measured alone.
	int iSegments;
	float vecStart[17][3];
	float vecEnd[17][3];
	int iSkipBox;
};

// The server, the core and the pairs; built once per process.
class CBenchPairs
{
public:
	CBenchPairs();
	~CBenchPairs();

	// False with a message on stderr when a pair does not behave as its
	// kind says (wrong answer or trace count): a changed core or binding.
	bool Check();

	bool Call(BenchPairKind kind);
	// The world traces of one call of the kind, made directly on the world.
	void TraceSegments(BenchPairKind kind);
	const BenchPair& Pair(BenchPairKind kind) const { return m_Pairs[kind]; }
	long long Traces() const { return m_Server.m_World.m_llTraces; }

private:
	void SetPair(BenchPairKind kind, const char* name, CPlayer* viewer, int target, bool sent, int traces);
	void SetSegments(BenchPairKind kind, int target, int count);

	CTestServer m_Server;
	BenchPair m_Pairs[PAIR_KIND_COUNT];
};

#endif
