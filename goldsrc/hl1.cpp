#include "hl1.h"

#include "CMessageSystem.h"
#include "CServerPlugin.h"
#include "DynLib.h"

#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#define VRL_DLL_SUFFIX ".dll"
#else
#define VRL_DLL_SUFFIX "_i386.so"
#endif

void* dlh;
GiveFnptrsToDllFn addrFNs;
GetNewDLLFunctionsFn addrGNDF;
GetEntityAPIFn addrGEA;

DLL_FUNCTIONS g_FunctionTable;
NEW_DLL_FUNCTIONS g_NEWDLLFUNCTIONS;

static int InterfaceVersion = GS_DLL_INTERFACE_VERSION;
static int NewInterfaceVersion = GS_NEWDLL_INTERFACE_VERSION;

const char dllnames[VRL_DLLNAME_COUNT][VRL_DLLNAME_SIZE] = {
	"cs", "mp", "ex", "fa", "front", "gangsta", "gw", "golden",
	"hlr", "judge", "ms", "ol", "osjb", "ricochet", "ts", "vs",
	"whl", "ww", "ahl", "ag", "hl", "bg", "bot", "bb",
	"dc", "dmc", "dod", "pb", "existance", "firearms", "frontline", "gwars27",
	"opfor", "hlrally", "holywars", "ios", "kanonball", "monkey", "morbid", "ns",
	"og", "spirit", "jail", "pe", "phineas", "rc2", "rcs", "rc",
	"gunman", "shunt", "sdmmod", "ship", "si", "snow", "swarm", "tfc",
	"thewastes", "timeless", "th", "trevenge", "tt", "uw", "wanted", "wormshl",
};

void giveFNs(void* table)
{
	if (!addrFNs)
		return;
	addrFNs(table ? static_cast<enginefuncs_t*>(table) : &g_engfuncs, gpGlobals);
}

void load_getNewDLLFunctions(void* table)
{
	if (!addrGNDF)
		return;
	addrGNDF(table ? static_cast<NEW_DLL_FUNCTIONS*>(table) : &g_NEWDLLFUNCTIONS, &NewInterfaceVersion);
}

void load_GetEntityAPI(void* table)
{
	if (!addrGEA)
		return;
	addrGEA(table ? static_cast<DLL_FUNCTIONS*>(table) : &g_FunctionTable, InterfaceVersion);
}

// Opens the first library of the name table under <gamedir>/dlls. The shim
// itself installed under one of the names is passed over: forwarding to it
// would call our own entry points again.
static void* OpenGameLibrary(const char* gameDir)
{
	char path[VRL_DLLPATH_SIZE];
	for (int i = 0; i < VRL_DLLNAME_COUNT; i++)
	{
		snprintf(path, sizeof(path), "%.511s/dlls/%.39s" VRL_DLL_SUFFIX, gameDir, dllnames[i]);
		void* lib = VrlDlOpen(path);
		if (!lib)
			continue;
		if (VrlDlSym(lib, "GiveFnptrsToDll") == reinterpret_cast<void*>(&GiveFnptrsToDll))
		{
			g_CServerPlugin.LogPrintf("[VRL] skipping %s: it is this library", path);
			VrlDlClose(lib);
			continue;
		}
		return lib;
	}
	return 0;
}

// Looks one entry point up and names it in the log when the library lacks it.
static void* FindEntry(const char* name)
{
	void* fn = VrlDlSym(dlh, name);
	if (!fn)
		g_CServerPlugin.LogPrintf("[VRL] game library lacks %s", name);
	return fn;
}

VRL_GS_ENTRY void GS_STDCALL GiveFnptrsToDll(enginefuncs_t* pengfuncsFromEngine, globalvars_t* pGlobals)
{
	memcpy(&g_engfuncs, pengfuncsFromEngine, sizeof(g_engfuncs));
	gpGlobals = pGlobals;

	// From here on the game library, which gets the engine's own table,
	// writes every user message through the watch.
	PutMessageHooks(pengfuncsFromEngine);

	char gameDir[VRL_GAMEDIR_SIZE];
	gameDir[0] = '\0';
	g_engfuncs.pfnGetGameDir(gameDir);
	gameDir[sizeof(gameDir) - 1] = '\0';

	dlh = OpenGameLibrary(gameDir);
	if (!dlh)
	{
		// The engine goes on asking for the tables; it gets our handlers
		// over an empty game table, and the handlers forward nothing.
		g_CServerPlugin.LogPrintf("[VRL] no game library found in %s/dlls", gameDir);
		return;
	}

	addrFNs = reinterpret_cast<GiveFnptrsToDllFn>(FindEntry("GiveFnptrsToDll"));
	addrGNDF = reinterpret_cast<GetNewDLLFunctionsFn>(FindEntry("GetNewDLLFunctions"));
	addrGEA = reinterpret_cast<GetEntityAPIFn>(FindEntry("GetEntityAPI"));

	giveFNs(pengfuncsFromEngine);
	load_getNewDLLFunctions(&g_NEWDLLFUNCTIONS);
	load_GetEntityAPI(&g_FunctionTable);
}

VRL_GS_ENTRY int GetNewDLLFunctions(NEW_DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	pFunctionTable->pfnOnFreeEntPrivateData = g_NEWDLLFUNCTIONS.pfnOnFreeEntPrivateData;
	pFunctionTable->pfnGameShutdown = g_NEWDLLFUNCTIONS.pfnGameShutdown;
	pFunctionTable->pfnShouldCollide = g_NEWDLLFUNCTIONS.pfnShouldCollide;
	pFunctionTable->pfnCvarValue = g_NEWDLLFUNCTIONS.pfnCvarValue;
	PutAnswerHandler(pFunctionTable);
	return 1;
}

VRL_GS_ENTRY int GetEntityAPI(DLL_FUNCTIONS* pFunctionTable, int interfaceVersion)
{
	if (!pFunctionTable || interfaceVersion != GS_DLL_INTERFACE_VERSION)
		return 0;
	memcpy(pFunctionTable, &g_FunctionTable, sizeof(DLL_FUNCTIONS));
	PutGameHandlers(pFunctionTable, VRL_GAME_TABLE_SHIM);
	return 1;
}

VRL_GS_ENTRY int GetEntityAPI2(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	if (!CheckEntityAPI2Args(pFunctionTable, interfaceVersion))
		return 0;
	memcpy(pFunctionTable, &g_FunctionTable, sizeof(DLL_FUNCTIONS));
	PutGameHandlers(pFunctionTable, VRL_GAME_TABLE_SHIM);
	return 1;
}
