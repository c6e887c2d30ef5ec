#include "GameEntry.h"

#include "CMessageSystem.h"
#include "CServerPlugin.h"

#include <string.h>

static_assert(sizeof(enginefuncs_t) == GS_ENGINE_FUNCS_COUNT * sizeof(void*), "engine table size");
static_assert(sizeof(DLL_FUNCTIONS) == GS_DLL_FUNCS_COUNT * sizeof(void*), "game table size");
static_assert(sizeof(NEW_DLL_FUNCTIONS) == GS_NEWDLL_FUNCS_COUNT * sizeof(void*), "new game table size");

enginefuncs_t g_engfuncs;
globalvars_t* gpGlobals;

void PutMessageHooks(enginefuncs_t* table)
{
	table->pfnMessageBegin = CMessageSystem::Hooked_MessageBegin;
	table->pfnMessageEnd = CMessageSystem::Hooked_MessageEnd;
	table->pfnWriteByte = CMessageSystem::Hooked_WriteByte;
	table->pfnWriteChar = CMessageSystem::Hooked_WriteChar;
	table->pfnWriteShort = CMessageSystem::Hooked_WriteShort;
	table->pfnWriteLong = CMessageSystem::Hooked_WriteLong;
	table->pfnWriteAngle = CMessageSystem::Hooked_WriteAngle;
	table->pfnWriteCoord = CMessageSystem::Hooked_WriteCoord;
	table->pfnWriteString = CMessageSystem::Hooked_WriteString;
	table->pfnWriteEntity = CMessageSystem::Hooked_WriteEntity;
}

enginefuncs_t engfuncs = [] {
	enginefuncs_t t;
	memset(&t, 0, sizeof(t));
	PutMessageHooks(&t);
	return t;
}();

bool CheckEntityAPI2Args(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	if (!pFunctionTable)
	{
		g_CServerPlugin.LogPrintf("GetEntityAPI2 called with null pFunctionTable");
		return false;
	}
	if (!interfaceVersion)
		return false;
	if (*interfaceVersion != GS_DLL_INTERFACE_VERSION)
	{
		g_CServerPlugin.LogPrintf("GetEntityAPI2 version mismatch; requested=%d ours=%d",
			*interfaceVersion, GS_DLL_INTERFACE_VERSION);
		*interfaceVersion = GS_DLL_INTERFACE_VERSION;
		return false;
	}
	return true;
}

// Only the put-in-server handler, after the game's own.
VRL_GS_ENTRY int GetEntityAPI2_Post(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	if (!CheckEntityAPI2Args(pFunctionTable, interfaceVersion))
		return 0;
	pFunctionTable->pfnClientPutInServer = CServerPlugin::ClientPutInServer;
	return 1;
}

VRL_GS_ENTRY int GetEngineFunctions(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion)
{
	if (!pengfuncsFromEngine)
	{
		g_CServerPlugin.LogPrintf("GetEngineFunctions called with null pengfuncsFromEngine");
		return 0;
	}
	if (!interfaceVersion)
		return 0;
	if (*interfaceVersion != GS_ENGINE_INTERFACE_VERSION)
	{
		g_CServerPlugin.LogPrintf("GetEngineFunctions version mismatch; requested=%d ours=%d",
			*interfaceVersion, GS_ENGINE_INTERFACE_VERSION);
		*interfaceVersion = GS_ENGINE_INTERFACE_VERSION;
		return 0;
	}
	memcpy(pengfuncsFromEngine, &engfuncs, sizeof(enginefuncs_t));
	return 1;
}
