#include "hl1.h"

#include "CMessageSystem.h"
#include "CServerPlugin.h"
#include "DynLib.h"

#include <stdio.h>
#include <string.h>

// The forms of a library name tried for each known name, in this order:
// today's engine loads cstrike/dlls/cs.so, an older one cs_i386.so.
#ifdef _WIN32
static const char* const s_LibraryForms[] = { ".dll" };
#define VRL_LIBRARY_FORMS "<name>.dll"
#else
static const char* const s_LibraryForms[] = { ".so", "_i386.so" };
#define VRL_LIBRARY_FORMS "<name>.so and <name>_i386.so"
#endif

void* dlh;
GiveFnptrsToDllFn addrFNs;
GetNewDLLFunctionsFn addrGNDF;
GetEntityAPIFn addrGEA;

DLL_FUNCTIONS g_FunctionTable;
NEW_DLL_FUNCTIONS g_NEWDLLFUNCTIONS;

// The real library gave its function table: only then the getters hand
// tables out. The engine calls the entries of that table without asking
// whether they are there, and it stops with its own error when a getter
// refuses.
static bool s_bGameTable;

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

int load_GetEntityAPI(void* table)
{
	if (!addrGEA)
		return 0;
	return addrGEA(table ? static_cast<DLL_FUNCTIONS*>(table) : &g_FunctionTable, InterfaceVersion);
}

// A line for the admin on the console and in the log. The console's
// formatted lines are short; a game directory may not be.
static void Announce(const char* text)
{
	char line[VRL_DLLPATH_SIZE + 128];
	snprintf(line, sizeof(line), "%s\n", text);
	g_engfuncs.pfnServerPrint(line);
	g_CServerPlugin.LogPrintf("%s", text);
}

// Opens the first library under <gamedir>/dlls: name by name of the table,
// each in every form. The shim itself installed under one of the names is
// passed over: forwarding to it would call our own entry points again.
static void* OpenGameLibrary(const char* gameDir)
{
	char path[VRL_DLLPATH_SIZE];
	for (int i = 0; i < VRL_DLLNAME_COUNT; i++)
	{
		for (const char* form : s_LibraryForms)
		{
			snprintf(path, sizeof(path), "%.511s/dlls/%.39s%s", gameDir, dllnames[i], form);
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
	TakeEngineTable(pengfuncsFromEngine, pGlobals);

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
		char text[VRL_DLLPATH_SIZE + 128];
		snprintf(text, sizeof(text), "[VRL] no game library found in %s/dlls (tried " VRL_LIBRARY_FORMS
			" for the %d known names)", gameDir, VRL_DLLNAME_COUNT);
		Announce(text);
		Announce("[VRL] the engine gets no game table and stops");
		return;
	}

	addrFNs = reinterpret_cast<GiveFnptrsToDllFn>(FindEntry("GiveFnptrsToDll"));
	addrGNDF = reinterpret_cast<GetNewDLLFunctionsFn>(FindEntry("GetNewDLLFunctions"));
	addrGEA = reinterpret_cast<GetEntityAPIFn>(FindEntry("GetEntityAPI"));

	giveFNs(pengfuncsFromEngine);
	load_getNewDLLFunctions(&g_NEWDLLFUNCTIONS);
	s_bGameTable = load_GetEntityAPI(&g_FunctionTable) != 0;
	if (!s_bGameTable)
	{
		if (addrGEA)
			g_CServerPlugin.LogPrintf("[VRL] game library refused GetEntityAPI version %d", InterfaceVersion);
		Announce("[VRL] the engine gets no game table and stops");
	}
}

VRL_GS_ENTRY int GetNewDLLFunctions(NEW_DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	if (!s_bGameTable)
		return 0;
	pFunctionTable->pfnOnFreeEntPrivateData = g_NEWDLLFUNCTIONS.pfnOnFreeEntPrivateData;
	pFunctionTable->pfnGameShutdown = g_NEWDLLFUNCTIONS.pfnGameShutdown;
	pFunctionTable->pfnShouldCollide = g_NEWDLLFUNCTIONS.pfnShouldCollide;
	pFunctionTable->pfnCvarValue = g_NEWDLLFUNCTIONS.pfnCvarValue;
	PutAnswerHandler(pFunctionTable);
	return 1;
}

VRL_GS_ENTRY int GetEntityAPI(DLL_FUNCTIONS* pFunctionTable, int interfaceVersion)
{
	if (!s_bGameTable || !pFunctionTable || interfaceVersion != GS_DLL_INTERFACE_VERSION)
		return 0;
	memcpy(pFunctionTable, &g_FunctionTable, sizeof(DLL_FUNCTIONS));
	PutGameHandlers(pFunctionTable, VRL_GAME_TABLE_SHIM);
	return 1;
}

VRL_GS_ENTRY int GetEntityAPI2(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	if (!s_bGameTable || !CheckEntityAPI2Args(pFunctionTable, interfaceVersion))
		return 0;
	memcpy(pFunctionTable, &g_FunctionTable, sizeof(DLL_FUNCTIONS));
	PutGameHandlers(pFunctionTable, VRL_GAME_TABLE_SHIM);
	return 1;
}
