// The Metamod form of the game-library entry points: GiveFnptrsToDll keeps
// Metamod's table, and the getters copy out the static hook tables. There
// is no game library to find or forward to: Metamod calls it.

#include "MetaEntry.h"

#include <string.h>

DLL_FUNCTIONS gFunctionTable = [] {
	DLL_FUNCTIONS t;
	memset(&t, 0, sizeof(t));
	PutGameHandlers(&t, VRL_GAME_TABLE_METAMOD);
	return t;
}();

NEW_DLL_FUNCTIONS NEWDLLFUNCTIONS = [] {
	NEW_DLL_FUNCTIONS t;
	memset(&t, 0, sizeof(t));
	PutAnswerHandler(&t);
	return t;
}();

// Copies the table and changes nothing in it: Metamod installs the message
// hooks through GetEngineFunctions.
VRL_GS_ENTRY void GS_STDCALL GiveFnptrsToDll(enginefuncs_t* pengfuncsFromEngine, globalvars_t* pGlobals)
{
	TakeEngineTable(pengfuncsFromEngine, pGlobals);
}

VRL_GS_ENTRY int GetEntityAPI(DLL_FUNCTIONS* pFunctionTable, int interfaceVersion)
{
	if (!pFunctionTable || interfaceVersion != GS_DLL_INTERFACE_VERSION)
		return 0;
	memcpy(pFunctionTable, &gFunctionTable, sizeof(DLL_FUNCTIONS));
	return 1;
}

VRL_GS_ENTRY int GetEntityAPI2(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	if (!CheckEntityAPI2Args(pFunctionTable, interfaceVersion))
		return 0;
	memcpy(pFunctionTable, &gFunctionTable, sizeof(DLL_FUNCTIONS));
	return 1;
}

VRL_GS_ENTRY int GetNewDLLFunctions(NEW_DLL_FUNCTIONS* pFunctionTable, int*)
{
	memcpy(pFunctionTable, &NEWDLLFUNCTIONS, sizeof(NEW_DLL_FUNCTIONS));
	return 1;
}
