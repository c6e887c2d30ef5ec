#include "CPlayerManager.h"

#include "CServerPlugin.h"
#include "hl1.h"

#include <stdlib.h>

CPlayerManager g_CPlayerManager;

CPlayerManager::~CPlayerManager()
{
	OnShutdown();
}

void CPlayerManager::OnInit()
{
	m_iMaxClients = gpGlobals ? gpGlobals->maxClients : 0;
	if (m_iMaxClients < 0)
		m_iMaxClients = 0;
	m_pPlayers = static_cast<CPlayer*>(calloc((size_t)m_iMaxClients + 1, sizeof(CPlayer)));
	if (!m_pPlayers)
	{
		// No slots at all: every lookup then finds nobody, and the core
		// sizes its arrays for no players.
		m_iMaxClients = 0;
		g_CServerPlugin.PrintfConsole("[VRL] out of memory for the player records");
	}
	m_iCount = 0;
	m_iHighestIndex = 0;
}

void CPlayerManager::OnShutdown()
{
	// Cleared as well, so that a late call after exit began finds no slots.
	free(m_pPlayers);
	m_pPlayers = 0;
	m_iMaxClients = 0;
	m_iHighestIndex = 0;
}

void CPlayerManager::OnClientPutInServer(void* edict)
{
	if (!edict || !m_pPlayers)
		return;
	int i = g_engfuncs.pfnIndexOfEdict(static_cast<edict_t*>(edict));
	// The engine gives clients slots 1 to the maximum; there is no record
	// for anything else.
	if (i < 1 || i > m_iMaxClients)
		return;
	m_pPlayers[i].Init(edict);
	m_iCount++;
	if (i > m_iHighestIndex)
		m_iHighestIndex = i;
}

void CPlayerManager::OnClientDisconnect(void* edict)
{
	CPlayer* found = 0;
	for (int i = 1; i <= m_iMaxClients; i++)
	{
		if (m_pPlayers[i].m_bInUse && m_pPlayers[i].m_pEdict == edict)
		{
			found = &m_pPlayers[i];
			break;
		}
	}
	if (found)
	{
		if (m_iHighestIndex == found->m_iIndex)
		{
			int highest = 0;
			for (int i = m_iMaxClients; i >= 1; i--)
			{
				if (i != found->m_iIndex && m_pPlayers[i].m_bInUse)
				{
					highest = i;
					break;
				}
			}
			m_iHighestIndex = highest;
		}
		// The vector pointers and the interpolation time stay until the
		// slot is filled again.
		found->m_bInUse = false;
		found->m_iIndex = 0;
		found->m_pEdict = 0;
		found->m_pszNickName = 0;
		found->m_pszAuthId = 0;
		found->m_bIsBot = false;
		found->m_bIsHLTV = false;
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
