// The host's face towards the engine: the game-library entry points, with
// the mod's library and the listed plugins loaded at GiveFnptrsToDll, and
// the entity classes passed on to the mod's library.

#include "MetaHost.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// Holds the one state that the loading code, the served calls and the plugins' view of the engine
// share. Static storage starts its tables and pointers as null, and Serve depends on that when the
// mod's library cannot be loaded. GiveFnptrsToDll has to run first: it stores the engine's table,
// through which all printing and logging goes, and then loads the mod and the plugins. The
// GetEntityAPI functions afterwards hand the engine wrappers laid over the mod's table.
CMetaHost g_Host;

namespace
{
enum
{
	LINE_SIZE = 512,
};

// prefix, then the text formatted; at most one line's worth.
void Format(char* line, const char* prefix, const char* fmt, va_list ap)
{
	// snprintf returns the length the prefix would need, not what fitted. A prefix of 512
	// characters or more therefore skips the text and leaves an empty line, and a failed text
	// leaves the prefix alone. Text that is merely too long is cut and still terminated.
	size_t used = (size_t)snprintf(line, LINE_SIZE, "%s", prefix);
	if (used >= LINE_SIZE || vsnprintf(line + used, LINE_SIZE - used, fmt, ap) < 0)
		line[used < LINE_SIZE ? used : 0] = '\0';
}

// addons/metamod/config.ini: "gamedll <path>" names the mod's library.
std::string GameLibraryFile()
{
	std::string file = "dlls/cs.dll";
	FILE* config = fopen(HostPath("addons/metamod/config.ini").c_str(), "r");
	if (!config)
		return file;
	char line[LINE_SIZE];
	while (fgets(line, sizeof(line), config))
	{
		char key[64], value[LINE_SIZE];
		// The widths are one below the buffer sizes, to leave room for the terminator. The path
		// ends at the first white space, and with several gamedll lines the last one wins.
		if (sscanf(line, "%63s %511s", key, value) == 2 && strcmp(key, "gamedll") == 0)
			file = value;
	}
	fclose(config);
	return file;
}


void LoadGame()
{
	std::string file = GameLibraryFile();
	g_Host.hGame = VrlDlOpen(HostPath(file.c_str()).c_str());
	if (!g_Host.hGame)
	{
		HostLog("[META] cannot open the game library %s", file.c_str());
		return;
	}
	GiveFnptrsToDllFn give = HostSymbolAs<GiveFnptrsToDllFn>(g_Host.hGame, "GiveFnptrsToDll");
	GetEntityAPI2Fn api2 = HostSymbolAs<GetEntityAPI2Fn>(g_Host.hGame, "GetEntityAPI2");
	GetEntityAPIFn api = HostSymbolAs<GetEntityAPIFn>(g_Host.hGame, "GetEntityAPI");
	GetNewDLLFunctionsFn newApi = HostSymbolAs<GetNewDLLFunctionsFn>(g_Host.hGame, "GetNewDLLFunctions");
	// The mod gets GameEngine instead of the engine's own table, so that the messages it writes
	// pass through the plugins' hooks.
	if (give)
		give(&g_Host.GameEngine, g_Host.pGlobals);
	int version = GS_DLL_INTERFACE_VERSION;
	// GetEntityAPI is tried only when GetEntityAPI2 is absent or refuses the version.
	if (!(api2 && api2(&g_Host.GameDll, &version)) && !(api && api(&g_Host.GameDll, GS_DLL_INTERFACE_VERSION)))
		HostLog("[META] the game library gave no DLL_FUNCTIONS");
	int newVersion = GS_NEWDLL_INTERFACE_VERSION;
	// A refused call may have written part of the table, so it is cleared and Serve finds no
	// originals there.
	if (newApi && !newApi(&g_Host.GameNewDll, &newVersion))
		memset(&g_Host.GameNewDll, 0, sizeof(g_Host.GameNewDll));
	g_Host.GameFuncs.dllapi_table = &g_Host.GameDll;
	g_Host.GameFuncs.newapi_table = &g_Host.GameNewDll;
}
} // namespace

void HostPrintV(const char* prefix, const char* fmt, va_list ap)
{
	char line[LINE_SIZE];
	Format(line, prefix, fmt, ap);
	g_Host.Engine.pfnServerPrint(line);
	// Printed apart from the line, so that a line cut at the buffer's end still gets its line
	// break.
	g_Host.Engine.pfnServerPrint("\n");
}

void HostLogV(const char* prefix, const char* fmt, va_list ap)
{
	char line[LINE_SIZE];
	Format(line, prefix, fmt, ap);
	// The finished line goes in as an argument and not as the format, so a percent sign in it is
	// not read as a conversion again.
	g_Host.Engine.pfnAlertMessage(at_logged, "%s\n", line);
}

void HostPrint(const char* fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	HostPrintV("", fmt, ap);
	va_end(ap);
}

void HostLog(const char* fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	HostLogV("", fmt, ap);
	va_end(ap);
}

void HostFault(const char* fmt, ...)
{
	char line[LINE_SIZE];
	va_list ap;
	va_start(ap, fmt);
	Format(line, "", fmt, ap);
	va_end(ap);
	g_Host.Engine.pfnAlertMessage(at_error, "[META] FAULT: %s\n", line);
	g_Host.strFaults += line;
	g_Host.strFaults += "\n";
}

// For tests: every plugin fault so far, one per line.
GS_EXPORT const char* metahost_faults(void)
{
	// The pointer is good only until the next fault, which may move the string's buffer.
	return g_Host.strFaults.c_str();
}

std::string HostPath(const char* file)
{
	// A leading slash or backslash, or a drive letter, marks an absolute path. The test of file[0]
	// before file[1] keeps an empty name from being read past its end. With the game directory
	// "cstrike", "dlls/cs.dll" becomes "cstrike/dlls/cs.dll".
	bool absolute = file[0] == '/' || file[0] == '\\' || (file[0] && file[1] == ':');
	return absolute ? std::string(file) : g_Host.strGameDir + "/" + file;
}

GS_EXPORT void GS_STDCALL GiveFnptrsToDll(enginefuncs_t* pengfuncsFromEngine, globalvars_t* pGlobals)
{
	g_Host.Engine = *pengfuncsFromEngine;
	g_Host.pGlobals = pGlobals;
	char gameDir[LINE_SIZE] = "";
	g_Host.Engine.pfnGetGameDir(gameDir);
	g_Host.strGameDir = gameDir;
	// The order matters from here on: the tables for the mod and the plugins are built from the
	// engine's copy, so they must be ready before LoadGame and HostLoadPluginList hand them out.
	HostFillGameEngine(&g_Host.GameEngine);
	HostFillPluginEngine();
	HostFillUtil(&g_Host.Util);
	g_Host.Engine.pfnAddServerCommand("meta", HostMetaCommand);
	LoadGame();
	HostLoadPluginList();
}

GS_EXPORT int GetEntityAPI(DLL_FUNCTIONS* pFunctionTable, int interfaceVersion)
{
	if (!pFunctionTable || interfaceVersion != GS_DLL_INTERFACE_VERSION)
		return 0;
	HostFillGameDll(pFunctionTable);
	return 1;
}

GS_EXPORT int GetEntityAPI2(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	if (!pFunctionTable || !interfaceVersion)
		return 0;
	// On a mismatch the caller's version is overwritten with the one expected here, so it can tell
	// why it was refused.
	if (*interfaceVersion != GS_DLL_INTERFACE_VERSION)
	{
		*interfaceVersion = GS_DLL_INTERFACE_VERSION;
		return 0;
	}
	HostFillGameDll(pFunctionTable);
	return 1;
}

GS_EXPORT int GetNewDLLFunctions(NEW_DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion)
{
	if (!pFunctionTable || !interfaceVersion)
		return 0;
	HostFillGameNewDll(pFunctionTable);
	return 1;
}

// The stand-in mod's entity classes, created through the mod's library.
#define HOST_ENTITY(name) \
	GS_EXPORT void name(entvars_t* pev) \
	{ \
		EntityFn create = HostSymbolAs<EntityFn>(g_Host.hGame, #name); \
		if (create) \
			create(pev); \
	}

// Each export looks up its namesake in the mod's library at every call; a class the mod lacks
// creates nothing.
HOST_ENTITY(player)
HOST_ENTITY(worldspawn)
HOST_ENTITY(weapon_knife)
HOST_ENTITY(weapon_ak47)
HOST_ENTITY(weapon_awp)
HOST_ENTITY(weapon_flashbang)
