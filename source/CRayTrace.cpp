#include "CRayTrace.h"

#include "CFilterWall.h"
#include "CPlayer.h"
#include "SourceGlobals.h"

#include <string.h>
#include <strings.h>

CFilterWall g_CFilterWall;

bool CFilterWall::ShouldHitEntity(IHandleEntity* entity, int contentsMask)
{
	return entity != m_pIgnore;
}

TraceType_t CFilterWall::GetTraceType() const
{
	return TRACE_EVERYTHING;
}

// The result of trace n of the running test: each continuation starts from
// the end point of the one before. One test runs at a time.
static trace_t s_Results[CRayTrace::MAX_TRACES];
// The start point of the player form.
static float s_vecStart[3];

// The handle a trace passes through: the entity's collideable names it.
static IHandleEntity* HandleOf(void* entity)
{
	if (!entity)
		return nullptr;
	ICollideable* collideable = static_cast<IServerUnknown*>(entity)->GetCollideable();
	return collideable ? collideable->GetEntityHandle() : nullptr;
}

void CRayTrace::TraceLine(const float* start, const float* end, void* skip)
{
	trace_t& tr = s_Results[m_iDepth - 1];
	memset(&tr, 0, sizeof(tr));
	Ray_t ray;
	ray.Init(Vector{ start[0], start[1], start[2] }, Vector{ end[0], end[1], end[2] });
	g_CFilterWall.m_pIgnore = HandleOf(skip);
	enginetrace->TraceRay(ray, MASK_SOLID, &g_CFilterWall, &tr);
	m_flFraction = tr.fraction;
	m_pvecEndPos = &tr.endpos.x;
	m_pHit = reinterpret_cast<edict_t*>(tr.m_pEnt);
}

// The player's own server entity, as the edict gives it.
void* CRayTrace::EntityOf(CPlayer* p)
{
	return p->m_pEdict ? p->m_pEdict->GetIServerEntity() : nullptr;
}

// Across and up from the eye, along y from the origin.
const float* CRayTrace::StartOf(CPlayer* p)
{
	const float* eye = p->GetEyeOrigin();
	s_vecStart[0] = eye[0];
	s_vecStart[1] = p->m_pvecOrigin[1];
	s_vecStart[2] = eye[2];
	return s_vecStart;
}

const char* CRayTrace::ClassNameOf(edict_t* hit)
{
	const char* name;
	memcpy(&name, reinterpret_cast<const unsigned char*>(hit) + SRC_ENT_CLASSNAME_OFFSET, sizeof(name));
	return name ? name : "";
}

// Source compares class names without regard to case.
bool CRayTrace::ClassNameIs(const char* name, const char* word)
{
	return name == word || strcasecmp(name, word) == 0;
}
