#include "CPlayerManager.h"

#include "CTransmitView.h"

#include <stdlib.h>

// The slot bookkeeping is the same for every engine; each binding adds
// OnInit and OnClientPutInServer, which ask its engine for the maximum client
// count and for a client's entity index.

CPlayerManager g_CPlayerManager;

CPlayerManager::~CPlayerManager()
{
	OnShutdown();
}

bool CPlayerManager::AllocateSlots(int maxClients)
{
	m_iMaxClients = maxClients > 0 ? maxClients : 0;
	m_pPlayers = static_cast<CPlayer*>(calloc((size_t)m_iMaxClients + 1, sizeof(CPlayer)));
	m_iCount = 0;
	m_iHighestIndex = 0;
	VrlForgetTransmitViews();
	if (m_pPlayers)
		return true;
	// No slots at all: every lookup then finds nobody, and the core sizes
	// its arrays for no players.
	m_iMaxClients = 0;
	return false;
}

void CPlayerManager::FillSlot(int index, void* edict)
{
	// There is no record outside slots 1 to the maximum.
	if (!m_pPlayers || index < 1 || index > m_iMaxClients)
		return;
	m_pPlayers[index].Init(edict);
	VrlForgetTransmitViews();
	m_iCount++;
	if (index > m_iHighestIndex)
		m_iHighestIndex = index;
}

void CPlayerManager::OnShutdown()
{
	// Cleared as well, so that a late call after exit began finds no slots.
	free(m_pPlayers);
	m_pPlayers = 0;
	m_iMaxClients = 0;
	m_iHighestIndex = 0;
}

CPlayer* CPlayerManager::FindByEdict(const void* edict)
{
	for (int i = 1; i <= m_iMaxClients; i++)
	{
		if (m_pPlayers[i].m_bInUse && m_pPlayers[i].m_pEdict == edict)
			return &m_pPlayers[i];
	}
	return 0;
}

void CPlayerManager::OnClientDisconnect(void* edict)
{
	CPlayer* found = FindByEdict(edict);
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
		found->m_szAuthId[0] = '\0';
		found->m_bIsBot = false;
		found->m_bIsHLTV = false;
		found->m_bKickAsked = false;
		VrlForgetTransmitViews();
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
