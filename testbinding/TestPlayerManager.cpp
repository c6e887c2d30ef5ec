#include "CPlayerManager.h"
#include "TestServer.h"

#include <stdlib.h>

CPlayerManager g_CPlayerManager;

CPlayerManager::~CPlayerManager()
{
	OnShutdown();
}

void CPlayerManager::OnInit()
{
	m_iMaxClients = CTestServer::s_pCurrent ? CTestServer::s_pCurrent->m_iMaxClients : 0;
	m_pPlayers = (CPlayer*)calloc(m_iMaxClients + 1, sizeof(CPlayer));
	m_iCount = 0;
	m_iHighestIndex = 0;
}

void CPlayerManager::OnShutdown()
{
	free(m_pPlayers);
	m_pPlayers = 0;
}

void CPlayerManager::OnClientPutInServer(void* edict)
{
	int i = ((edict_t*)edict)->iIndex;
	if (i < 1 || i > m_iMaxClients)
		return;
	m_pPlayers[i].Init(edict);
	m_iCount++;
	if (i > m_iHighestIndex)
		m_iHighestIndex = i;
}

void CPlayerManager::OnClientDisconnect(void* edict)
{
	for (int i = 1; i <= m_iMaxClients; i++)
	{
		CPlayer* p = &m_pPlayers[i];
		if (!p->m_bInUse || p->m_pEdict != edict)
			continue;
		if (m_iHighestIndex == p->m_iIndex)
		{
			int hi = 0;
			for (int j = 1; j <= m_iMaxClients; j++)
				if (j != p->m_iIndex && m_pPlayers[j].m_bInUse)
					hi = j;
			m_iHighestIndex = hi;
		}
		p->m_bInUse = false;
		p->m_iIndex = 0;
		p->m_pEdict = 0;
		p->m_pszNickName = 0;
		p->m_pszAuthId = 0;
		p->m_bIsBot = false;
		p->m_bIsHLTV = false;
		break;
	}
	m_iCount--;
}

CPlayer* CPlayerManager::GetSpectatedPlayerByPlayer(CPlayer* p)
{
	return GetPlayerByIndex(p->GetSpectatedPlayerIndex());
}

bool CPlayerManager::IsPlayer(int i)
{
	return GetPlayerByIndex(i) != 0;
}
