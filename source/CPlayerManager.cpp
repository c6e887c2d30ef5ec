/*
 * Sizes the player records from the server's client maximum, or 0 without globals, then fills the
 * slot at each joining player's engine index.
 */
#include "CPlayerManager.h"

#include "CServerPlugin.h"
#include "SourceGlobals.h"

void CPlayerManager::OnInit()
{
	CGlobalVars* globals = g_CServerPlugin.m_pGlobals;
	if (!AllocateSlots(globals ? globals->maxClients : 0))
		g_CServerPlugin.PrintfConsole("[VRL] out of memory for the player records");
}

void CPlayerManager::OnClientPutInServer(void* edict)
{
	if (!edict)
		return;
	FillSlot(engine->IndexOfEdict(static_cast<edict_t*>(edict)), edict);
}
