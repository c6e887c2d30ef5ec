#include "MetaEntry.h"

#include "Version.h"

plugin_info_t g_PluginInfo = {
	META_INTERFACE_VERSION,
	"Vorlin",
	VRL_VERSION,
	__DATE__,
	VRL_AUTHOR_TEXT,
	VRL_URL_TEXT,
	"[VRL]",
	PT_ANYPAUSE,
	// Unloaded at any time, but never paused: Metamod tells a plugin of no
	// pause, and while paused calls none of its hooks, so it would miss the
	// clients who come and go meanwhile and keep checking records of the
	// server's clients that no longer match them. Unloaded, the plugin
	// leaves nothing behind; loaded again, it starts with the next map.
	PT_ANYTIME,
};

// Pre-call hooks only: the game table, the new game table and the engine's.
META_FUNCTIONS g_MetaFunctionTable = {
	0,
	0,
	GetEntityAPI2,
	0,
	GetNewDLLFunctions,
	0,
	GetEngineFunctions,
	0,
};

mutil_funcs_t* g_pMetaUtilFuncs;
meta_globals_t* g_pMetaGlobals;
gamedll_funcs_t* g_pGamedllFuncs;

// Any interface version is taken: the records used are the same in all.
VRL_GS_ENTRY int Meta_Query(const char*, plugin_info_t** pPlugInfo, mutil_funcs_t* pMetaUtilFuncs)
{
	*pPlugInfo = &g_PluginInfo;
	g_pMetaUtilFuncs = pMetaUtilFuncs;
	return 1;
}

// The core starts at the next map start (the server-activation hook), not
// here: until then every hook passes the call on and tells the core nothing.
VRL_GS_ENTRY int Meta_Attach(PLUG_LOADTIME, META_FUNCTIONS* pFunctionTable, meta_globals_t* pMGlobals,
	gamedll_funcs_t* pGamedllFuncs)
{
	if (!pMGlobals)
	{
		g_pMetaUtilFuncs->pfnLogError(&g_PluginInfo, "Meta_Attach called with null pMGlobals");
		return 0;
	}
	g_pMetaGlobals = pMGlobals;
	if (!pFunctionTable)
	{
		g_pMetaUtilFuncs->pfnLogError(&g_PluginInfo, "Meta_Attach called with null pFunctionTable");
		return 0;
	}
	*pFunctionTable = g_MetaFunctionTable;
	g_pGamedllFuncs = pGamedllFuncs;
	return 1;
}

// Nothing to take back: every command and variable went through the table
// Metamod gave us, so the engine holds Metamod's records, not ours.
VRL_GS_ENTRY int Meta_Detach(PLUG_LOADTIME, PL_UNLOAD_REASON)
{
	return 1;
}
