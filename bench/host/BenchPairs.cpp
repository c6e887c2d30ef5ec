#include "BenchPairs.h"

#include "CPlayer.h"
#include "CPlayerManager.h"
#include "CVorlin.h"

#include <stdio.h>
#include <string.h>

namespace
{
enum
{
	MAX_CLIENTS = 32,
	SLOT_VIEWER = 1,
	SLOT_TEAMMATE = 2,
	SLOT_VISIBLE = 3,
	SLOT_HIDDEN = 4,     // latency 50 ms from the viewer's: never remembered
	SLOT_REMEMBERED = 5, // latency 5 ms from the viewer's: remembered
	SLOT_BOT = 6,
	SLOT_FLASHED = 7,
};

const float kEyeHeight = 17.0f; // TestServer::Connect's view offset

TestClient Client(const char* name, const char* authId, int team, float x, float y, int ping)
{
	TestClient c;
	c.pszName = name;
	c.pszAuthId = authId;
	c.iTeam = team;
	c.vecOrigin[0] = x;
	c.vecOrigin[1] = y;
	c.vecOrigin[2] = 36.0f;
	c.iPing = ping;
	return c;
}
} // namespace

CBenchPairs::CBenchPairs()
	: m_Server(MAX_CLIENTS)
{
	memset(m_Pairs, 0, sizeof(m_Pairs));
	g_CVorlin.Init(&m_Server);

	// Viewer at the origin, a wall at x 200..232 hiding everything beyond
	// it; the visible enemy stands to the south with nothing between.
	m_Server.AddWall(200, -400, -100, 232, 400, 400);
	struct { int iSlot; TestClient client; } clients[] = {
		{ SLOT_VIEWER, Client("viewer", "STEAM_0:0:1", 1, 0, 0, 0) },
		{ SLOT_TEAMMATE, Client("mate", "STEAM_0:0:2", 1, -300, 0, 0) },
		{ SLOT_VISIBLE, Client("visible", "STEAM_0:0:3", 2, 0, -600, 0) },
		{ SLOT_HIDDEN, Client("hidden", "STEAM_0:0:4", 2, 500, 0, 50) },
		{ SLOT_REMEMBERED, Client("remembered", "STEAM_0:0:5", 2, 500, 100, 5) },
		{ SLOT_BOT, Client("bot", "BOT", 1, -300, 300, 0) },
		{ SLOT_FLASHED, Client("flashed", "STEAM_0:0:7", 1, -300, -300, 0) },
	};
	for (auto& c : clients)
	{
		m_Server.Connect(c.iSlot, c.client);
		g_CVorlin.OnJoinGame(m_Server.GetPlayer(c.iSlot));
	}
	g_CVorlin.OnPlayerFlash(m_Server.GetPlayer(SLOT_FLASHED), 1.0e9f);

	CPlayer* viewer = m_Server.GetPlayer(SLOT_VIEWER);
	SetPair(PAIR_NOT_A_PLAYER, "not a player", viewer, MAX_CLIENTS + 1, true, 0);
	SetPair(PAIR_TEAMMATE, "teammate", viewer, SLOT_TEAMMATE, true, 0);
	SetPair(PAIR_BOT_VIEWER, "bot viewer", m_Server.GetPlayer(SLOT_BOT), SLOT_VISIBLE, false, 0);
	SetPair(PAIR_FLASHED_VIEWER, "flashed viewer", m_Server.GetPlayer(SLOT_FLASHED), SLOT_VISIBLE, false, 0);
	SetPair(PAIR_VISIBLE_ENEMY, "visible enemy", viewer, SLOT_VISIBLE, true, 1);
	SetPair(PAIR_HIDDEN_ENEMY, "hidden enemy", viewer, SLOT_HIDDEN, false, 17);
	SetPair(PAIR_REMEMBERED, "hidden, remembered", viewer, SLOT_REMEMBERED, false, 0);
	SetSegments(PAIR_VISIBLE_ENEMY, SLOT_VISIBLE, 1);
	SetSegments(PAIR_HIDDEN_ENEMY, SLOT_HIDDEN, 17);

	// Found hidden both ways with alike latencies: both cells of the pair
	// memory are set, and no frame runs that would sweep them.
	g_CVorlin.CheckTransmit(viewer, SLOT_REMEMBERED);
	g_CVorlin.CheckTransmit(m_Server.GetPlayer(SLOT_REMEMBERED), SLOT_VIEWER);
}

CBenchPairs::~CBenchPairs()
{
	g_CVorlin.m_AntiWallhack.Unload();
	g_CVorlin.m_AntiNoFlash.Unload();
	g_CVorlin.m_CvarBlock.Unload();
}

void CBenchPairs::SetPair(BenchPairKind kind, const char* name, CPlayer* viewer, int target, bool sent, int traces)
{
	BenchPair& pair = m_Pairs[kind];
	pair.pszName = name;
	pair.pViewer = viewer;
	pair.iTarget = target;
	pair.bExpectSent = sent;
	pair.iExpectTraces = traces;
	pair.iSegments = 0;
	pair.iSkipBox = SIM_NO_BOX;
}

// The lines CheckWall traces, in its order: with no latency, no
// interpolation and no velocity the predicted and the current corner are
// the same, so each corner is traced twice, then the origin.
void CBenchPairs::SetSegments(BenchPairKind kind, int target, int count)
{
	BenchPair& pair = m_Pairs[kind];
	const edict_t* v = m_Server.GetEdict(pair.pViewer->m_iIndex);
	const edict_t* t = m_Server.GetEdict(target);
	pair.iSkipBox = v->iBox;
	pair.iSegments = count;
	for (int n = 0; n < count; n++)
	{
		int corner = n / 2;
		for (int k = 0; k < 3; k++)
		{
			pair.vecStart[n][k] = v->vecOrigin[k] + (k == 2 ? kEyeHeight : 0.0f);
			if (n == 16)
				pair.vecEnd[n][k] = t->vecOrigin[k];
			else
				pair.vecEnd[n][k] = t->vecOrigin[k] + ((corner & (1 << k)) ? t->vecMins[k] : t->vecMaxs[k]);
		}
	}
}

// Called through a pointer, so that CheckTransmit keeps a body of its own
// whose inclusive cost callgrind reports, whatever the optimiser inlines.
static bool (CVorlin::*volatile s_pCheckTransmit)(CPlayer*, int) = &CVorlin::CheckTransmit;

bool CBenchPairs::Call(BenchPairKind kind)
{
	const BenchPair& pair = m_Pairs[kind];
	return (g_CVorlin.*s_pCheckTransmit)(pair.pViewer, pair.iTarget);
}

void CBenchPairs::TraceSegments(BenchPairKind kind)
{
	const BenchPair& pair = m_Pairs[kind];
	SimTrace trace;
	for (int n = 0; n < pair.iSegments; n++)
		m_Server.m_World.TraceLine(pair.vecStart[n], pair.vecEnd[n], true, pair.iSkipBox, &trace);
}

bool CBenchPairs::Check()
{
	bool ok = true;
	for (int kind = 0; kind < PAIR_KIND_COUNT; kind++)
	{
		const BenchPair& pair = m_Pairs[kind];
		long long before = Traces();
		bool sent = Call((BenchPairKind)kind);
		long long traces = Traces() - before;
		if (sent != pair.bExpectSent || traces != pair.iExpectTraces)
		{
			fprintf(stderr, "bench: pair \"%s\": sent %d with %lld traces, expected %d with %d\n",
				pair.pszName, sent, traces, pair.bExpectSent, pair.iExpectTraces);
			ok = false;
		}
		// The segments must be the lines the core traces: blocked ones for
		// the hidden enemy, a clear one for the visible.
		SimTrace trace;
		for (int n = 0; n < pair.iSegments; n++)
		{
			m_Server.m_World.TraceLine(pair.vecStart[n], pair.vecEnd[n], true, pair.iSkipBox, &trace);
			bool clear = trace.flFraction >= 1.0f;
			if (clear != pair.bExpectSent)
			{
				fprintf(stderr, "bench: pair \"%s\": segment %d is %s\n", pair.pszName, n, clear ? "clear" : "blocked");
				ok = false;
			}
		}
	}
	return ok;
}
