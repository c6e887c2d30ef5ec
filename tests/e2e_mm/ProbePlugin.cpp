// A Metamod plugin that breaks the rules on purpose, to show that the host
// notices: its frame hook leaves no result, its client-command hook
// supersedes every command, and it hooks an engine entry the host does not
// serve. It may be paused, and its command "vrl_probe" says that it ran.

#include "meta_api.h"

#include <string.h>

#define PROBE_EXPORT extern "C" __declspec(dllexport)

namespace
{
plugin_info_t g_Info = { META_INTERFACE_VERSION, "Probe", "1", "today", "tests", "", "[PROBE]", PT_ANYTIME, PT_ANYPAUSE };
meta_globals_t* g_pGlobals;
enginefuncs_t g_Engine;

void ProbeCommand()
{
	g_Engine.pfnServerPrint("probe command ran\n");
}

void StartFrame()
{
}

void ClientCommand(edict_t*)
{
	g_pGlobals->mres = MRES_SUPERCEDE;
}

int GetEntityAPI2(DLL_FUNCTIONS* table, int*)
{
	table->pfnStartFrame = StartFrame;
	table->pfnClientCommand = ClientCommand;
	return 1;
}

int GetEngineFunctions(enginefuncs_t* table, int*)
{
	table->pfnEngineReserved0 = StartFrame;
	return 1;
}
} // namespace

PROBE_EXPORT void __stdcall GiveFnptrsToDll(enginefuncs_t* engine, globalvars_t*)
{
	memcpy(&g_Engine, engine, sizeof(g_Engine));
}

PROBE_EXPORT int Meta_Query(const char*, plugin_info_t** info, mutil_funcs_t*)
{
	*info = &g_Info;
	return 1;
}

PROBE_EXPORT int Meta_Attach(PLUG_LOADTIME, META_FUNCTIONS* functions, meta_globals_t* globals, gamedll_funcs_t*)
{
	g_pGlobals = globals;
	memset(functions, 0, sizeof(*functions));
	functions->pfnGetEntityAPI2 = GetEntityAPI2;
	functions->pfnGetEngineFunctions = GetEngineFunctions;
	g_Engine.pfnAddServerCommand("vrl_probe", ProbeCommand);
	return 1;
}

PROBE_EXPORT int Meta_Detach(PLUG_LOADTIME, PL_UNLOAD_REASON)
{
	return 1;
}
