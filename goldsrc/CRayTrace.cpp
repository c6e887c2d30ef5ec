#include "CRayTrace.h"

#include "CPlayer.h"
#include "hl1.h"

#include <string.h>

// One test follows the line through entities that do not block sight, up to
// this many traces in all; a line that would need more counts as blocked.
enum
{
	MAX_TRACES = 5,
};

// The result of trace n of the running test: each continuation starts from
// the end point of the one before, so every level keeps its own. One test
// runs at a time, on the engine's thread.
static TraceResult s_Results[MAX_TRACES];

bool CRayTrace::TraceWall(const float* start, const float* end, CPlayer* skip)
{
	m_pvecTarget = end;
	TraceResult& tr = s_Results[0];
	g_engfuncs.pfnTraceLine(start, end, ignore_monsters, skip->m_pEdict, &tr);
	m_flFraction = tr.flFraction;
	m_pHit = tr.pHit;
	m_pvecEndPos = tr.vecEndPos;
	m_iDepth = 1;
	// Written so that a fraction that does not compare counts as clear.
	if (m_flFraction < 1.0f)
		return DidHitWorld();
	return false;
}

bool CRayTrace::TraceWall(CPlayer* from, const float* end)
{
	return TraceWall(from->GetEyeOrigin(), end, from);
}

bool CRayTrace::TraceWallIntern(const float* start, const float* end, void* skip)
{
	if (m_iDepth < 0 || m_iDepth >= MAX_TRACES)
		return true;
	TraceResult& tr = s_Results[m_iDepth];
	m_iDepth++;
	g_engfuncs.pfnTraceLine(start, end, ignore_monsters, static_cast<edict_t*>(skip), &tr);
	m_flFraction = tr.flFraction;
	m_pHit = tr.pHit;
	m_pvecEndPos = tr.vecEndPos;
	if (m_flFraction < 1.0f)
		return DidHitWorld();
	return false;
}

bool CRayTrace::DidHitWorld()
{
	// A hit without an entity can only be the world.
	if (!m_pHit)
		return true;
	const char* name = gpGlobals->pStringBase + m_pHit->v.classname;
	if (strcmp(name, "worldspawn") == 0)
		return true;
	if (strcmp(name, "func_door_rotating") == 0)
		return true;
	if (strcmp(name, "player") == 0)
		return false;
	return TraceWallIntern(m_pvecEndPos, m_pvecTarget, m_pHit);
}
