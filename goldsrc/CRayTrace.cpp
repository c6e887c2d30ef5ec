#include "CRayTrace.h"

#include "CPlayer.h"
#include "hl1.h"

#include <string.h>

// The result of trace n of the running test: each continuation starts from
// the end point of the one before, so every level keeps its own. One test
// runs at a time, on the engine's thread.
static TraceResult s_Results[CRayTrace::MAX_TRACES];

void CRayTrace::TraceLine(const float* start, const float* end, void* skip)
{
	TraceResult& tr = s_Results[m_iDepth - 1];
	g_engfuncs.pfnTraceLine(start, end, ignore_monsters, static_cast<edict_t*>(skip), &tr);
	m_flFraction = tr.flFraction;
	m_pHit = tr.pHit;
	m_pvecEndPos = tr.vecEndPos;
}

void* CRayTrace::EntityOf(CPlayer* p)
{
	return p->m_pEdict;
}

const float* CRayTrace::StartOf(CPlayer* p)
{
	return p->GetEyeOrigin();
}

const char* CRayTrace::ClassNameOf(edict_t* hit)
{
	return gpGlobals->pStringBase + hit->v.classname;
}

// GoldSrc compares class names whole and with regard to case.
bool CRayTrace::ClassNameIs(const char* name, const char* word)
{
	return strcmp(name, word) == 0;
}
