#include "CPlayer.h"
#include "CRayTrace.h"
#include "TestServer.h"

#include <string.h>

// Traces ignore player bodies, as a GoldSrc trace with ignore_monsters does.
static void TestTrace(CRayTrace* rt, const float* start, const float* end, int skipBox)
{
	static SimTrace s_Trace[5]; // one result per depth; the test reads the last
	CTestServer* server = CTestServer::s_pCurrent;
	SimTrace* tr = &s_Trace[rt->m_iDepth > 0 && rt->m_iDepth <= 5 ? rt->m_iDepth - 1 : 0];
	server->m_World.TraceLine(start, end, true, skipBox, tr);
	rt->m_flFraction = tr->flFraction;
	rt->m_pvecEndPos = tr->vecEndPos;
	const SimBox* box = tr->iHit == SIM_NO_BOX ? 0 : server->m_World.GetBox(tr->iHit);
	rt->m_pHit = box ? (edict_t*)box->pOwner : 0;
}

bool CRayTrace::TraceWall(const float* start, const float* end, CPlayer* skip)
{
	m_pvecTarget = end;
	m_iDepth = 1;
	TestTrace(this, start, end, skip->m_pEdict ? skip->m_pEdict->iBox : SIM_NO_BOX);
	if (m_flFraction < 1.0f)
		return DidHitWorld();
	return false;
}

bool CRayTrace::TraceWall(CPlayer* from, const float* end)
{
	return TraceWall(from->GetEyeOrigin(), end, from);
}

bool CRayTrace::DidHitWorld()
{
	const char* cls = m_pHit ? m_pHit->szClass : "worldspawn";
	if (strcmp(cls, "worldspawn") == 0)
		return true;
	if (strcmp(cls, "func_door_rotating") == 0)
		return true;
	if (strcmp(cls, "player") == 0)
		return false;
	return TraceWallIntern(m_pvecEndPos, m_pvecTarget, m_pHit);
}

bool CRayTrace::TraceWallIntern(const float* start, const float* end, void* skip)
{
	if (m_iDepth == 5)
		return true;
	m_iDepth++;
	TestTrace(this, start, end, skip ? ((edict_t*)skip)->iBox : SIM_NO_BOX);
	if (m_flFraction < 1.0f)
		return DidHitWorld();
	return false;
}
