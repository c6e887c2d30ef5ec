#ifndef VRL_MM_META_API_H
#define VRL_MM_META_API_H

// The Metamod plugin interface (GoldSrc): the plugin's information record,
// the table of table getters a plugin hands to Metamod, Metamod's globals
// through which a hook leaves its result, the game library's tables as
// Metamod shows them, Metamod's utility table, and the entry points.
// Every entry is cdecl; 32-bit layouts are checked in the layout tests.

#include "goldsrc_api.h"

#define META_INTERFACE_VERSION "5:13"

// When a plugin may be loaded or unloaded.
enum PLUG_LOADTIME
{
	PT_NEVER = 0,
	PT_STARTUP = 1,     // at server start only
	PT_CHANGELEVEL = 2, // at a map change
	PT_ANYTIME = 3,     // at any time
	PT_ANYPAUSE = 4,    // at any time, and may be paused
};

// Why a plugin is unloaded.
enum PL_UNLOAD_REASON
{
	PNL_NULL = 0,
	PNL_INI_DELETED = 1,
	PNL_FILE_NEWER = 2,
	PNL_COMMAND = 3,
	PNL_CMD_FORCED = 4,
	PNL_DELAYED = 5,
	PNL_PLUGIN = 6,
	PNL_PLG_FORCED = 7,
	PNL_RELOAD = 8,
};

// What a hook tells Metamod about the original function.
enum META_RES
{
	MRES_UNSET = 0,     // the hook set nothing (a plugin fault)
	MRES_IGNORED = 1,   // observed only: the original runs, its result counts
	MRES_HANDLED = 2,   // did something, the original still runs
	MRES_OVERRIDE = 3,  // the original runs, the hook's result counts
	MRES_SUPERCEDE = 4, // the original is not called, the hook's result counts
};

// 36 bytes: seven texts, then the two load times.
struct plugin_info_t
{
	const char* ifvers;  // 0: the interface version the plugin is built for
	const char* name;    // 4
	const char* version; // 8
	const char* date;    // 12
	const char* author;  // 16
	const char* url;     // 20
	const char* logtag;  // 24
	PLUG_LOADTIME loadable;   // 28
	PLUG_LOADTIME unloadable; // 32
};

// 20 bytes; a hook writes mres.
struct meta_globals_t
{
	META_RES mres;       // 0: the result of the hook running now
	META_RES prev_mres;  // 4: the result of the plugin before it
	META_RES status;     // 8: the highest result so far for this call
	void* orig_ret;      // 12: the original's result (post hooks)
	void* override_ret;  // 16: the result a plugin gave in place of it
};

typedef int (*GETENTITYAPI_FN)(DLL_FUNCTIONS* pFunctionTable, int interfaceVersion);
typedef int (*GETENTITYAPI2_FN)(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
typedef int (*GETNEWDLLFUNCTIONS_FN)(NEW_DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
typedef int (*GET_ENGINE_FUNCTIONS_FN)(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion);

// The eight getters a plugin hands to Metamod at attach; a null entry means
// the plugin hooks nothing of that table.
struct META_FUNCTIONS
{
	GETENTITYAPI_FN pfnGetEntityAPI;                 // 0
	GETENTITYAPI_FN pfnGetEntityAPI_Post;            // 1
	GETENTITYAPI2_FN pfnGetEntityAPI2;               // 2
	GETENTITYAPI2_FN pfnGetEntityAPI2_Post;          // 3
	GETNEWDLLFUNCTIONS_FN pfnGetNewDLLFunctions;     // 4
	GETNEWDLLFUNCTIONS_FN pfnGetNewDLLFunctions_Post; // 5
	GET_ENGINE_FUNCTIONS_FN pfnGetEngineFunctions;   // 6
	GET_ENGINE_FUNCTIONS_FN pfnGetEngineFunctions_Post; // 7
};

// The game library's own tables, 8 bytes.
struct gamedll_funcs_t
{
	DLL_FUNCTIONS* dllapi_table;     // 0
	NEW_DLL_FUNCTIONS* newapi_table; // 4
};

typedef plugin_info_t* plid_t;
typedef void (*MetaUtilReserved)(void);

// Metamod's utility table, 18 entries; each takes the plugin's identity
// (the address of its plugin_info_t) first. Only the log entries are typed.
struct mutil_funcs_t
{
	void (*pfnLogConsole)(plid_t plid, const char* fmt, ...);   // 0
	void (*pfnLogMessage)(plid_t plid, const char* fmt, ...);   // 1
	void (*pfnLogError)(plid_t plid, const char* fmt, ...);     // 2: "[logtag] ERROR: text" to the log
	void (*pfnLogDeveloper)(plid_t plid, const char* fmt, ...); // 3
	MetaUtilReserved pfnCenterSay;           // 4
	MetaUtilReserved pfnCenterSayParms;      // 5
	MetaUtilReserved pfnCenterSayVarargs;    // 6
	MetaUtilReserved pfnCallGameEntity;      // 7
	MetaUtilReserved pfnGetUserMsgID;        // 8
	MetaUtilReserved pfnGetUserMsgName;      // 9
	MetaUtilReserved pfnGetPluginPath;       // 10
	MetaUtilReserved pfnGetGameInfo;         // 11
	MetaUtilReserved pfnLoadPlugin;          // 12
	MetaUtilReserved pfnUnloadPlugin;        // 13
	MetaUtilReserved pfnUnloadPluginByHandle; // 14
	MetaUtilReserved pfnIsQueryingClientCvar; // 15
	MetaUtilReserved pfnMakeRequestID;       // 16
	MetaUtilReserved pfnGetHookTables;       // 17
};

enum
{
	META_FUNCTIONS_COUNT = 8,
	MUTIL_FUNCS_COUNT = 18,
};

// The plugin's entry points, looked up by these names (all cdecl).
typedef int (*META_QUERY_FN)(const char* ifvers, plugin_info_t** pPlugInfo, mutil_funcs_t* pMetaUtilFuncs);
typedef int (*META_ATTACH_FN)(PLUG_LOADTIME now, META_FUNCTIONS* pFunctionTable, meta_globals_t* pMGlobals,
	gamedll_funcs_t* pGamedllFuncs);
typedef int (*META_DETACH_FN)(PLUG_LOADTIME now, PL_UNLOAD_REASON reason);

#endif
