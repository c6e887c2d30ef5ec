#ifndef VRL_MM_METAENTRY_H
#define VRL_MM_METAENTRY_H

// The Metamod form's face towards Metamod: the plugin's information, the
// getters it hands over at attach, and what Metamod gave it.

#include "GameEntry.h"
#include "meta_api.h"

extern plugin_info_t g_PluginInfo;
extern META_FUNCTIONS g_MetaFunctionTable;

// Metamod's utility table (Meta_Query), its globals (Meta_Attach; every hook
// leaves its result in their mres) and the game library's tables as Metamod
// shows them (kept, never read).
extern mutil_funcs_t* g_pMetaUtilFuncs;
extern meta_globals_t* g_pMetaGlobals;
extern gamedll_funcs_t* g_pGamedllFuncs;

// The hook tables the getters copy out: the handlers in their entries,
// everything else null. The message hooks are engfuncs (GameEntry.h).
extern DLL_FUNCTIONS gFunctionTable;
extern NEW_DLL_FUNCTIONS NEWDLLFUNCTIONS;

VRL_GS_ENTRY int Meta_Query(const char* ifvers, plugin_info_t** pPlugInfo, mutil_funcs_t* pMetaUtilFuncs);
VRL_GS_ENTRY int Meta_Attach(PLUG_LOADTIME now, META_FUNCTIONS* pFunctionTable, meta_globals_t* pMGlobals,
	gamedll_funcs_t* pGamedllFuncs);
VRL_GS_ENTRY int Meta_Detach(PLUG_LOADTIME now, PL_UNLOAD_REASON reason);

#endif
