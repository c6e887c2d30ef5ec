#ifndef VRL_GS_HL1_H
#define VRL_GS_HL1_H

// The game-library shim: the engine loads this library as the mod's game
// library; it loads the mod's real library from the game directory, passes
// the engine's table on to it and hands the engine copies of the real
// library's tables with our handlers in the entries we watch.

#include "GameEntry.h"

enum
{
	VRL_DLLNAME_COUNT = 64,
	VRL_DLLNAME_SIZE = 40,
	VRL_GAMEDIR_SIZE = 512,
	VRL_DLLPATH_SIZE = 768,
};

// The real game library (null when none opened) and its entry points.
extern void* dlh;
extern GiveFnptrsToDllFn addrFNs;
extern GetNewDLLFunctionsFn addrGNDF;
extern GetEntityAPIFn addrGEA;

// The real library's tables as it filled them; the handlers forward to these.
extern DLL_FUNCTIONS g_FunctionTable;
extern NEW_DLL_FUNCTIONS g_NEWDLLFUNCTIONS;

// Base names of mod game libraries, tried in this order.
extern const char dllnames[VRL_DLLNAME_COUNT][VRL_DLLNAME_SIZE];

// Forwarders to the real library; a null table means our own copy. Each
// does nothing when the real library lacks the entry point.
void giveFNs(void* table);
void load_getNewDLLFunctions(void* table);
// The real GetEntityAPI's result; 0 when the library lacks it.
int load_GetEntityAPI(void* table);

#endif
