// Entry points and function tables of the stand-in game library. Each game
// entry records its call and does as little as a game needs to look real.

#include "StandinGame.h"

#include <string.h>

// All null until GiveFnptrsToDll copies a table in. The engine may also leave single entries null,
// so test an entry before calling through it.
enginefuncs_t g_StandinEngine;
// Points at the engine's own globals rather than a copy, so StandinTime reads the time as it is at
// each call.
globalvars_t* g_pStandinGlobals = nullptr;
bool g_bStandinHasEngine = false;

int StandinIndexOf(const edict_t* edict)
{
	if (!edict || !g_bStandinHasEngine || !g_StandinEngine.pfnIndexOfEdict)
		return -1;
	return g_StandinEngine.pfnIndexOfEdict(edict);
}

float StandinTime()
{
	return g_pStandinGlobals ? g_pStandinGlobals->time : 0.0f;
}

namespace
{
// Logs a game table call that concerns at most one edict. iOther is fixed at -1, so entries that
// need it call StandinRecord themselves; a null edict is logged as -1.
void RecordDll(int entry, const edict_t* edict, const char* text1 = nullptr, const char* text2 = nullptr, int arg = 0)
{
	StandinRecord(STANDIN_KIND_DLL, entry, StandinIndexOf(edict), -1, arg, text1, text2);
}

void GameInit()
{
	RecordDll(GS_DLL_POS(pfnGameInit), nullptr);
}

void ClientDisconnect(edict_t* edict)
{
	RecordDll(GS_DLL_POS(pfnClientDisconnect), edict);
}

// Accepts every client by returning 1 and leaves the reject text untouched.
int ClientConnect(edict_t* edict, const char* name, const char* address, char reject[128])
{
	RecordDll(GS_DLL_POS(pfnClientConnect), edict, name, address);
	return 1;
}

void ClientPutInServer(edict_t* edict)
{
	RecordDll(GS_DLL_POS(pfnClientPutInServer), edict);
}

// The words are read back through the engine, as a game does.
void ClientCommand(edict_t* edict)
{
	const char* name = g_StandinEngine.pfnCmd_Argv ? g_StandinEngine.pfnCmd_Argv(0) : "";
	const char* args = g_StandinEngine.pfnCmd_Args ? g_StandinEngine.pfnCmd_Args() : "";
	int argc = g_StandinEngine.pfnCmd_Argc ? g_StandinEngine.pfnCmd_Argc() : 0;
	// StandinRecord copies both texts at once, so the log does not depend on how long the engine
	// keeps its command buffers.
	RecordDll(GS_DLL_POS(pfnClientCommand), edict, name, args, argc);
}

void ClientUserInfoChanged(edict_t* edict, char* infobuffer)
{
	RecordDll(GS_DLL_POS(pfnClientUserInfoChanged), edict, nullptr, infobuffer);
}

// Calls StandinRecord directly because the client maximum goes into iOther. The edict list itself
// is not logged.
void ServerActivate(edict_t* list, int count, int maxClients)
{
	StandinRecord(STANDIN_KIND_DLL, GS_DLL_POS(pfnServerActivate), -1, maxClients, count, nullptr, nullptr);
}

void ServerDeactivate()
{
	RecordDll(GS_DLL_POS(pfnServerDeactivate), nullptr);
}

void StartFrame()
{
	RecordDll(GS_DLL_POS(pfnStartFrame), nullptr);
}

// A hidden entity is still recorded and its state still filled. Hiding shows only in the return
// value, where 0 leaves the entity out of the host's update.
int AddToFullPack(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player, unsigned char* pSet)
{
	StandinRecord(STANDIN_KIND_DLL, GS_DLL_POS(pfnAddToFullPack), StandinIndexOf(ent), StandinIndexOf(host), player, nullptr, nullptr);
	if (state && ent)
	{
		state->number = e;
		memcpy(state->origin, ent->v.origin, sizeof(state->origin));
		memcpy(state->mins, ent->v.mins, sizeof(state->mins));
		memcpy(state->maxs, ent->v.maxs, sizeof(state->maxs));
		state->solid = ent->v.solid;
	}
	// Pairs are compared by engine index, the same numbers a test passes to standin_hide.
	return StandinIsHidden(StandinIndexOf(host), StandinIndexOf(ent)) ? 0 : 1;
}

void OnFreeEntPrivateData(edict_t* edict)
{
	StandinRecord(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnOnFreeEntPrivateData), StandinIndexOf(edict), -1, 0, nullptr, nullptr);
}

void GameShutdown()
{
	StandinRecord(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnGameShutdown), -1, -1, 0, nullptr, nullptr);
}

int ShouldCollide(edict_t* touched, edict_t* other)
{
	StandinRecord(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnShouldCollide), StandinIndexOf(touched), StandinIndexOf(other), 0, nullptr, nullptr);
	return 1;
}

void CvarValue(const edict_t* edict, const char* value)
{
	StandinRecord(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnCvarValue), StandinIndexOf(edict), -1, 0, nullptr, value);
}

void CvarValue2(const edict_t* edict, int requestId, const char* cvarName, const char* value)
{
	StandinRecord(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnCvarValue2), StandinIndexOf(edict), -1, requestId, cvarName, value);
}

void FillEntityTable(DLL_FUNCTIONS* table)
{
	// Entries not set below stay null, which tells the caller that this game does not implement
	// them.
	memset(table, 0, sizeof(*table));
	table->pfnGameInit = GameInit;
	table->pfnClientDisconnect = ClientDisconnect;
	table->pfnClientConnect = ClientConnect;
	table->pfnClientPutInServer = ClientPutInServer;
	table->pfnClientCommand = ClientCommand;
	table->pfnClientUserInfoChanged = ClientUserInfoChanged;
	table->pfnServerActivate = ServerActivate;
	table->pfnServerDeactivate = ServerDeactivate;
	table->pfnStartFrame = StartFrame;
	table->pfnAddToFullPack = AddToFullPack;
}

void RecordExport(const char* name, int version)
{
	StandinRecord(STANDIN_KIND_EXPORT, 0, -1, -1, version, name, nullptr);
}
} // namespace

// The game's own bots reach its functions directly, not through its table.
GS_EXPORT int standin_add_bot(const char* name)
{
	if (!g_bStandinHasEngine || !g_StandinEngine.pfnCreateFakeClient)
		return 0;
	edict_t* edict = g_StandinEngine.pfnCreateFakeClient(name);
	if (!edict)
		return 0;
	char reject[128] = "";
	// The result needs no check, as this ClientConnect returns 1 for everyone. Calling the
	// functions by name is what keeps the bot out of a wrapper's sight, yet all three calls still
	// reach the log.
	ClientConnect(edict, name, "127.0.0.1", reject);
	// Allocates the private data with team 0 before the bot is put in the server, so
	// standin_set_team works on it once this function returns.
	player(&edict->v);
	ClientPutInServer(edict);
	return StandinIndexOf(edict);
}

// A new engine starts a new log: the library may outlive an earlier engine
// in the same process when a wrapper in front of it never closes it.
GS_EXPORT void GS_STDCALL GiveFnptrsToDll(enginefuncs_t* engfuncs, globalvars_t* globals)
{
	// Clearing comes first so that the new log opens with the GiveFnptrsToDll record at iSeq 0.
	// Hidden pairs go too, since their indices belong to the earlier engine's entities.
	StandinClearLog();
	StandinClearHidden();
	memset(&g_StandinEngine, 0, sizeof(g_StandinEngine));
	if (engfuncs)
		memcpy(&g_StandinEngine, engfuncs, sizeof(g_StandinEngine));
	// Must be set before RecordExport, which stamps the record with the time read through this
	// pointer; otherwise it would read the previous engine's globals.
	g_pStandinGlobals = globals;
	g_bStandinHasEngine = engfuncs != nullptr;
	RecordExport("GiveFnptrsToDll", 0);
}

GS_EXPORT int GetEntityAPI(DLL_FUNCTIONS* table, int interfaceVersion)
{
	RecordExport("GetEntityAPI", interfaceVersion);
	// The version comes by value, so a mismatch can only be refused; GetEntityAPI2 can also report
	// the version it wants.
	if (!table || interfaceVersion != GS_DLL_INTERFACE_VERSION)
		return 0;
	FillEntityTable(table);
	return 1;
}

GS_EXPORT int GetEntityAPI2(DLL_FUNCTIONS* table, int* interfaceVersion)
{
	// Logs the version the caller asked for, before a mismatch overwrites it below. A null pointer
	// is logged as 0.
	RecordExport("GetEntityAPI2", interfaceVersion ? *interfaceVersion : 0);
	if (!table || !interfaceVersion)
		return 0;
	// On a mismatch the caller gets the supported version back through the pointer and the table
	// stays unwritten.
	if (*interfaceVersion != GS_DLL_INTERFACE_VERSION)
	{
		*interfaceVersion = GS_DLL_INTERFACE_VERSION;
		return 0;
	}
	FillEntityTable(table);
	return 1;
}

GS_EXPORT int GetNewDLLFunctions(NEW_DLL_FUNCTIONS* table, int* interfaceVersion)
{
	RecordExport("GetNewDLLFunctions", interfaceVersion ? *interfaceVersion : 0);
	if (!table || !interfaceVersion)
		return 0;
	// Same exchange as in GetEntityAPI2, but against the version number of the newer table.
	if (*interfaceVersion != GS_NEWDLL_INTERFACE_VERSION)
	{
		*interfaceVersion = GS_NEWDLL_INTERFACE_VERSION;
		return 0;
	}
	table->pfnOnFreeEntPrivateData = OnFreeEntPrivateData;
	table->pfnGameShutdown = GameShutdown;
	table->pfnShouldCollide = ShouldCollide;
	table->pfnCvarValue = CvarValue;
	table->pfnCvarValue2 = CvarValue2;
	return 1;
}
