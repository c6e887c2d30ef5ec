#ifndef VRL_GS_GAME_FUNCS_H
#define VRL_GS_GAME_FUNCS_H

// The game library's side: the function tables the engine takes from it and
// the library's entry points. Positions are fixed (given in the comments);
// entries this project never calls are untyped placeholders.

#include "engine_funcs.h"

typedef void (*GsGameReserved)(void);

// Filled by GetEntityAPI / GetEntityAPI2; 50 entries, version
// GS_DLL_INTERFACE_VERSION.
struct DLL_FUNCTIONS
{
	void (*pfnGameInit)(void); // 0: once, after the tables were taken
	GsGameReserved pfnGameReserved1; // 1
	GsGameReserved pfnGameReserved2; // 2
	GsGameReserved pfnGameReserved3; // 3
	GsGameReserved pfnGameReserved4; // 4
	GsGameReserved pfnGameReserved5; // 5
	GsGameReserved pfnGameReserved6; // 6
	GsGameReserved pfnGameReserved7; // 7
	GsGameReserved pfnGameReserved8; // 8
	GsGameReserved pfnGameReserved9; // 9
	GsGameReserved pfnGameReserved10; // 10
	GsGameReserved pfnGameReserved11; // 11
	GsGameReserved pfnGameReserved12; // 12
	GsGameReserved pfnGameReserved13; // 13
	GsGameReserved pfnGameReserved14; // 14
	int (*pfnClientConnect)(edict_t* pEntity, const char* pszName, const char* pszAddress, char szRejectReason[128]); // 15: 0 refuses the client
	void (*pfnClientDisconnect)(edict_t* pEntity); // 16
	GsGameReserved pfnGameReserved17; // 17
	void (*pfnClientPutInServer)(edict_t* pEntity); // 18
	void (*pfnClientCommand)(edict_t* pEntity); // 19: the words are read through pfnCmd_Argc/Argv/Args
	void (*pfnClientUserInfoChanged)(edict_t* pEntity, char* infobuffer); // 20
	void (*pfnServerActivate)(edict_t* pEdictList, int edictCount, int clientMax); // 21: at each map start
	void (*pfnServerDeactivate)(void); // 22: at each map end
	GsGameReserved pfnGameReserved23; // 23
	GsGameReserved pfnGameReserved24; // 24
	void (*pfnStartFrame)(void); // 25: at the start of each server frame
	GsGameReserved pfnGameReserved26; // 26
	GsGameReserved pfnGameReserved27; // 27
	GsGameReserved pfnGameReserved28; // 28
	GsGameReserved pfnGameReserved29; // 29
	GsGameReserved pfnGameReserved30; // 30
	GsGameReserved pfnGameReserved31; // 31
	GsGameReserved pfnGameReserved32; // 32
	GsGameReserved pfnGameReserved33; // 33
	GsGameReserved pfnGameReserved34; // 34
	GsGameReserved pfnGameReserved35; // 35
	GsGameReserved pfnGameReserved36; // 36
	GsGameReserved pfnGameReserved37; // 37
	GsGameReserved pfnGameReserved38; // 38
	int (*pfnAddToFullPack)(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player, unsigned char* pSet); // 39: 0 leaves ent out of host's update
	GsGameReserved pfnGameReserved40; // 40
	GsGameReserved pfnGameReserved41; // 41
	GsGameReserved pfnGameReserved42; // 42
	GsGameReserved pfnGameReserved43; // 43
	GsGameReserved pfnGameReserved44; // 44
	GsGameReserved pfnGameReserved45; // 45
	GsGameReserved pfnGameReserved46; // 46
	GsGameReserved pfnGameReserved47; // 47
	GsGameReserved pfnGameReserved48; // 48
	GsGameReserved pfnGameReserved49; // 49
};

// Filled by GetNewDLLFunctions; 5 entries, version GS_NEWDLL_INTERFACE_VERSION.
struct NEW_DLL_FUNCTIONS
{
	void (*pfnOnFreeEntPrivateData)(edict_t* pEnt); // 0
	void (*pfnGameShutdown)(void); // 1
	int (*pfnShouldCollide)(edict_t* pentTouched, edict_t* pentOther); // 2
	void (*pfnCvarValue)(const edict_t* pEnt, const char* value); // 3
	void (*pfnCvarValue2)(const edict_t* pEnt, int requestID, const char* cvarName, const char* value); // 4: the answer to pfnQueryClientCvarValue2
};

// Entry points of a game library, looked up by these names:
//   "GiveFnptrsToDll"     called first, once (Windows: stdcall, ordinal 1)
//   "GetEntityAPI"        table by value version; 1 filled, 0 refused
//   "GetEntityAPI2"       version by address, corrected on a mismatch
//   "GetNewDLLFunctions"  version by address
//   "GetEngineFunctions"  a table of engine entries (hook form)
typedef void (GS_STDCALL *GiveFnptrsToDllFn)(enginefuncs_t* pengfuncsFromEngine, globalvars_t* pGlobals);
typedef int (*GetEntityAPIFn)(DLL_FUNCTIONS* pFunctionTable, int interfaceVersion);
typedef int (*GetEntityAPI2Fn)(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
typedef int (*GetNewDLLFunctionsFn)(NEW_DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
typedef int (*GetEngineFunctionsFn)(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion);

// An exported entity-class function: the engine calls the export named like
// the class with the new entity's variables.
typedef void (*EntityFn)(entvars_t* pev);

// Position of a table member, in entries.
#define GS_ENGINE_POS(member) ((int)(offsetof(enginefuncs_t, member) / sizeof(void*)))
#define GS_DLL_POS(member) ((int)(offsetof(DLL_FUNCTIONS, member) / sizeof(void*)))
#define GS_NEWDLL_POS(member) ((int)(offsetof(NEW_DLL_FUNCTIONS, member) / sizeof(void*)))

#endif
