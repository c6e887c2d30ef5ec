#include "CPlayer.h"
#include "CRayTrace.h"
#include "TestServer.h"

#include <string.h>

// Traces ignore player bodies, as a GoldSrc trace with ignore_monsters does.
void CRayTrace::TraceLine(const float* start, const float* end, void* skip)
{
	static SimTrace s_Trace[MAX_TRACES]; // one result per depth
	CTestServer* server = CTestServer::s_pCurrent;
	SimTrace* tr = &s_Trace[m_iDepth - 1];
	edict_t* skipped = static_cast<edict_t*>(skip);
	server->m_World.TraceLine(start, end, true, skipped ? skipped->iBox : SIM_NO_BOX, tr);
	m_flFraction = tr->flFraction;
	m_pvecEndPos = tr->vecEndPos;
	const SimBox* box = tr->iHit == SIM_NO_BOX ? 0 : server->m_World.GetBox(tr->iHit);
	m_pHit = box ? (edict_t*)box->pOwner : 0;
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
	return hit->szClass;
}

// As on GoldSrc; the Source variant of the core tests compares alike.
bool CRayTrace::ClassNameIs(const char* name, const char* word)
{
	return strcmp(name, word) == 0;
}
