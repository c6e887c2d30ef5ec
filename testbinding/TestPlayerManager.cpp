/*
 * Sizes the player slots from the current test server, 0 without one, and fills them by entity
 * index.
 */
#include "CPlayerManager.h"
#include "TestServer.h"

void CPlayerManager::OnInit()
{
	AllocateSlots(CTestServer::s_pCurrent ? CTestServer::s_pCurrent->m_iMaxClients : 0);
}

void CPlayerManager::OnClientPutInServer(void* edict)
{
	FillSlot(((edict_t*)edict)->iIndex, edict);
}
