/*
 * Sizes the player slots from the engine's client maximum, zero without globals, and fills one by
 * edict index.
 */
#include "CPlayerManager.h"

#include "CServerPlugin.h"
#include "hl1.h"

void CPlayerManager::OnInit()
{
	if (!AllocateSlots(gpGlobals ? gpGlobals->maxClients : 0))
		g_CServerPlugin.PrintfConsole("[VRL] out of memory for the player records");
}

void CPlayerManager::OnClientPutInServer(void* edict)
{
	if (!edict)
		return;
	FillSlot(g_engfuncs.pfnIndexOfEdict(static_cast<edict_t*>(edict)), edict);
}
