#ifndef VRL_GS_HL1_H
#define VRL_GS_HL1_H

// The game-library shim: the engine loads this library as the mod's game
// library; it loads the mod's real library from the game directory, passes
// the engine's table on to it and hands the engine copies of the real
// library's tables with our handlers in the entries we watch.

#include "goldsrc_api.h"

// Entry points are exported under their plain names. On Windows the
// module-definition file alone decides the exports, so nothing is dllexport.
#ifdef _WIN32
#define VRL_GS_ENTRY extern "C"
#else
#define VRL_GS_ENTRY extern "C" __attribute__((visibility("default")))
#endif

enum
{
	VRL_DLLNAME_COUNT = 64,
	VRL_DLLNAME_SIZE = 40,
	VRL_GAMEDIR_SIZE = 512,
	VRL_DLLPATH_SIZE = 768,
};

// The engine's own functions, copied before the message hooks were written
// into the engine's table: every call of the binding goes through this copy,
// so our own user messages never pass the screen-fade watch.
extern enginefuncs_t g_engfuncs;
extern globalvars_t* gpGlobals;

// The real game library (null when none opened) and its entry points.
extern void* dlh;
extern GiveFnptrsToDllFn addrFNs;
extern GetNewDLLFunctionsFn addrGNDF;
extern GetEntityAPIFn addrGEA;

// The real library's tables as it filled them; the handlers forward to these.
extern DLL_FUNCTIONS g_FunctionTable;
extern NEW_DLL_FUNCTIONS g_NEWDLLFUNCTIONS;

// Null except for the ten message hooks (entries 46 to 55).
extern enginefuncs_t engfuncs;

// Base names of mod game libraries, tried in this order.
extern const char dllnames[VRL_DLLNAME_COUNT][VRL_DLLNAME_SIZE];

// Forwarders to the real library; a null table means our own copy. Each
// does nothing when the real library lacks the entry point.
void giveFNs(void* table);
void load_getNewDLLFunctions(void* table);
void load_GetEntityAPI(void* table);

VRL_GS_ENTRY void GS_STDCALL GiveFnptrsToDll(enginefuncs_t* pengfuncsFromEngine, globalvars_t* pGlobals);
VRL_GS_ENTRY int GetNewDLLFunctions(NEW_DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
VRL_GS_ENTRY int GetEntityAPI(DLL_FUNCTIONS* pFunctionTable, int interfaceVersion);
VRL_GS_ENTRY int GetEntityAPI2(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
VRL_GS_ENTRY int GetEntityAPI2_Post(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
VRL_GS_ENTRY int GetEngineFunctions(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion);

#endif
