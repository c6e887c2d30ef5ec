/*
 * Keeps the binding's private copy of the engine's functions and writes its handlers into the
 * tables through which the engine or Metamod calls them. TakeEngineTable has to run before
 * PutMessageHooks changes the same engine table: otherwise the copy would hold the hooks, and a
 * message passed on would come straight back to them. The Put functions write single entries, so
 * they can be laid over a table that is already filled.
 */
#include "GameEntry.h"

#include "CMessageSystem.h"
#include "CServerPlugin.h"
#include "DynLib.h"

#include <string.h>

// These tables are plain rows of pointers shared across modules: one entry too many or too few
// would shift all later ones. Two swapped entries keep the size and pass.
static_assert(sizeof(enginefuncs_t) == GS_ENGINE_FUNCS_COUNT * sizeof(void*), "engine table size");
static_assert(sizeof(DLL_FUNCTIONS) == GS_DLL_FUNCS_COUNT * sizeof(void*), "game table size");
static_assert(sizeof(NEW_DLL_FUNCTIONS) == GS_NEWDLL_FUNCS_COUNT * sizeof(void*), "new game table size");

enginefuncs_t g_engfuncs;
globalvars_t* gpGlobals;

// Clears the entry at *entry unless it lies in the code of engine's module.
template <typename Fn>
static void KeepIfEngineCode(Fn* entry, const void* engine)
{
	void* address;
	static_assert(sizeof(address) == sizeof(*entry), "function and data pointers differ");
	// Copies the pointer's bits, as C++ does not promise a cast from function to data pointer.
	memcpy(&address, entry, sizeof(address));
	if (!VrlIsCodeOfModule(address, engine))
		*entry = nullptr;
}

void TakeEngineTable(const enginefuncs_t* engine, globalvars_t* pGlobals)
{
	memcpy(&g_engfuncs, engine, sizeof(g_engfuncs));
	gpGlobals = pGlobals;
	void* first;
	memcpy(&first, &g_engfuncs.pfnEngineReserved0, sizeof(first)); // pfnPrecacheModel
	// Callers test for the null: CPlayer::Init then takes an empty auth id, and TellMissingEntries
	// turns the cvar check off.
	KeepIfEngineCode(&g_engfuncs.pfnGetPlayerAuthId, first);
	KeepIfEngineCode(&g_engfuncs.pfnQueryClientCvarValue2, first);
}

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

void PutGameHandlers(DLL_FUNCTIONS* table, EGameTableForm form)
{
	table->pfnClientDisconnect = CServerPlugin::ClientDisconnect;
	table->pfnClientPutInServer = CServerPlugin::ClientPutInServer;
	table->pfnClientCommand = CServerPlugin::ClientCommand;
	if (form == VRL_GAME_TABLE_SHIM)
		table->pfnClientUserInfoChanged = CServerPlugin::ClientSettingsChanged;
	table->pfnServerActivate = CServerPlugin::ServerActivate;
	table->pfnStartFrame = CServerPlugin::GameFrame;
	table->pfnAddToFullPack = CServerPlugin::CheckTransmit;
}

void PutAnswerHandler(NEW_DLL_FUNCTIONS* table)
{
	table->pfnCvarValue2 = CServerPlugin::OnQueryCvarValueFinished;
}

enginefuncs_t engfuncs = [] {
	enginefuncs_t t;
	// Metamod reads a null entry as not hooked; a stray value would be called as a function.
	memset(&t, 0, sizeof(t));
	PutMessageHooks(&t);
	return t;
}();

// The refusals of a getter that takes the version by address: a null table
// (the version is not read), and a version other than ours, corrected for
// the caller's retry. Each logs one line naming the getter.
static bool CheckTableArgs(const char* getter, const char* tableName, const void* table, int* interfaceVersion,
	int ours)
{
	if (!table)
	{
		g_CServerPlugin.LogPrintf("%s called with null %s", getter, tableName);
		return false;
	}
	// Without an address there is no version to compare or correct, so this refusal logs nothing.
	if (!interfaceVersion)
		return false;
	if (*interfaceVersion != ours)
	{
		// Log before correcting: asked for 3 with ours at 4, the line shows 3 and 4; afterwards
		// both would be 4.
		g_CServerPlugin.LogPrintf("%s version mismatch; requested=%d ours=%d", getter, *interfaceVersion, ours);
		*interfaceVersion = ours;
		return false;
	}
	return true;
}

bool CheckEntityAPI2Args(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	return CheckTableArgs("GetEntityAPI2", "pFunctionTable", pFunctionTable, interfaceVersion,
		GS_DLL_INTERFACE_VERSION);
}

// Only the put-in-server handler, after the game's own.
VRL_GS_ENTRY int GetEntityAPI2_Post(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	if (!CheckEntityAPI2Args(pFunctionTable, interfaceVersion))
		return 0;
	// The handler here sees the entity as the game's spawn left it.
	pFunctionTable->pfnClientPutInServer = CServerPlugin::ClientPutInServer;
	return 1;
}

VRL_GS_ENTRY int GetEngineFunctions(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion)
{
	if (!CheckTableArgs("GetEngineFunctions", "pengfuncsFromEngine", pengfuncsFromEngine, interfaceVersion,
			GS_ENGINE_INTERFACE_VERSION))
		return 0;
	memcpy(pengfuncsFromEngine, &engfuncs, sizeof(enginefuncs_t));
	return 1;
}
