#include "CTransmitView.h"

#include "CPlayerManager.h"
#include "CRayTrace.h"

unsigned g_uTransmitGeneration = 1;
const void* g_pLastViewerKey;
CPlayer* g_pLastViewer;

void VrlForgetTransmitViews()
{
	g_pLastViewerKey = 0;
	CRayTrace::s_pBlockingHit = 0;
	if (++g_uTransmitGeneration != 0)
		return;
	// After the count wraps, a view left from long ago could match again.
	g_uTransmitGeneration = 1;
	if (!g_CPlayerManager.m_pPlayers)
		return;
	for (int i = 0; i <= g_CPlayerManager.m_iMaxClients; i++)
		g_CPlayerManager.m_pPlayers[i].m_TransmitView.m_uGeneration = 0;
}
