#ifndef VRL_GS_GAMEENTRY_H
#define VRL_GS_GAMEENTRY_H

// What both forms of the GoldSrc binding share at their entry points: the
// engine globals, the table of message hooks, the checks of the DLL_FUNCTIONS
// getters and the getters that are the same in both. The shim (hl1.h) and
// the Metamod form (metamod/) each add their own GiveFnptrsToDll and the
// getters of the game tables.

#include "goldsrc_api.h"

// Entry points are exported under their plain names. On Windows the
// module-definition file alone decides the exports, so nothing is dllexport.
#ifdef _WIN32
#define VRL_GS_ENTRY extern "C"
#else
#define VRL_GS_ENTRY extern "C" __attribute__((visibility("default")))
#endif

// The engine's own functions, as GiveFnptrsToDll received them (in the shim
// before the message hooks were written into the engine's table): every
// call of the binding goes through this copy, so our own user messages
// never pass the screen-fade watch.
extern enginefuncs_t g_engfuncs;
extern globalvars_t* gpGlobals;

// Copies the engine's table into g_engfuncs and keeps pGlobals. An older
// engine's table is shorter than ours, so the copy runs past its end into
// whatever follows: the entries the binding asks about before calling
// (143, 156) count only when they point into the code of the engine's
// module, that of entry 0; else they are cleared, as an engine without
// them would have them.
void TakeEngineTable(const enginefuncs_t* engine, globalvars_t* pGlobals);

// Null except for the ten message hooks (entries 46 to 55).
extern enginefuncs_t engfuncs;

// The ten message hooks of the screen-fade watch, in their engine entries.
void PutMessageHooks(enginefuncs_t* table);

// The two forms' game tables differ in one entry: the handler of
// pfnClientUserInfoChanged only passes the call on, which the shim, standing
// in the game's place, puts into its tables; under Metamod the entry stays
// unhooked and the game's own function runs.
enum EGameTableForm
{
	VRL_GAME_TABLE_SHIM,
	VRL_GAME_TABLE_METAMOD,
};

// The binding's handlers in the DLL_FUNCTIONS entries it takes over; the
// other entries are left as they are.
void PutGameHandlers(DLL_FUNCTIONS* table, EGameTableForm form);

// The answer handler in pfnCvarValue2: every cvar answer comes to us, also
// those to the game's own queries. The other entries are left as they are.
void PutAnswerHandler(NEW_DLL_FUNCTIONS* table);

// The two refusals of the DLL_FUNCTIONS getters that take the version by
// address: a null table, and a version other than ours (corrected for the
// caller's retry); each logs one line naming GetEntityAPI2.
bool CheckEntityAPI2Args(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);

VRL_GS_ENTRY void GS_STDCALL GiveFnptrsToDll(enginefuncs_t* pengfuncsFromEngine, globalvars_t* pGlobals);
VRL_GS_ENTRY int GetNewDLLFunctions(NEW_DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
VRL_GS_ENTRY int GetEntityAPI(DLL_FUNCTIONS* pFunctionTable, int interfaceVersion);
VRL_GS_ENTRY int GetEntityAPI2(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
VRL_GS_ENTRY int GetEntityAPI2_Post(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
VRL_GS_ENTRY int GetEngineFunctions(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion);

#endif
