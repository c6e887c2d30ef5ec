#ifndef VRL_METAHOST_H
#define VRL_METAHOST_H

// A Metamod host of our own, for tests: a game library that the engine loads
// in front of the mod's real one. At GiveFnptrsToDll it loads the mod's
// library (addons/metamod/config.ini "gamedll", else dlls/cs.dll) and the
// plugins of addons/metamod/plugins.ini, each with GiveFnptrsToDll,
// Meta_Query, Meta_Attach and then the getters of its META_FUNCTIONS. Every
// game entry and engine message function it serves runs the plugins'
// pre-hooks first and honours the result each leaves in mres. The server
// console command "meta" loads, unloads, pauses and lists plugins at any
// time, with Metamod-P's console lines.
//
// As the real host does, a plugin's commands and variables go through the
// host: the engine holds the host's own records, which outlive the plugin.
// Faults of a plugin (a hook that leaves no valid result, a hook of an entry
// the host does not serve) go to the engine as at_error alerts starting
// with "[META] FAULT", and a test reads them all through the export
// metahost_faults.

#include "DynLib.h"
#include "meta_api.h"

#include <stdarg.h>
#include <string.h>

#include <string>
#include <vector>

enum HostTable
{
	HOST_DLL,
	HOST_NEWDLL,
	HOST_ENGINE,
};

struct HostPlugin
{
	std::string strFile;       // as listed or typed (relative to the game directory, or absolute)
	void* hLibrary;            // the plugin's library (VrlDlOpen)
	plugin_info_t* pInfo;
	META_FUNCTIONS Meta;
	DLL_FUNCTIONS Dll;
	NEW_DLL_FUNCTIONS NewDll;
	enginefuncs_t Engine;
	bool bDll, bNewDll, bEngine; // the plugin gave that table
	bool bFromList;            // loaded from plugins.ini, not by "meta load"
	bool bPaused;              // "meta pause": none of its hooks is called
};

struct HostCommand
{
	char* pszName;             // the host's copy, registered with the engine
	void (*pfnHandler)();      // the plugin's; called only while valid
	HostPlugin* pOwner;
	bool bValid;
};

struct HostCvar
{
	cvar_t* pCvar;             // the host's copy, registered with the engine
	HostPlugin* pOwner;
	bool bValid;
};

struct CMetaHost
{
	enginefuncs_t Engine;      // the engine's own table
	enginefuncs_t GameEngine;  // given to the game: the message functions served
	enginefuncs_t PluginEngine; // given to plugins: commands and variables through the host
	globalvars_t* pGlobals;
	void* hGame;               // the mod's library (VrlDlOpen)
	DLL_FUNCTIONS GameDll;
	NEW_DLL_FUNCTIONS GameNewDll;
	gamedll_funcs_t GameFuncs;
	meta_globals_t Globals;
	mutil_funcs_t Util;
	std::vector<HostPlugin*> Plugins;
	std::vector<HostCommand> Commands;
	std::vector<HostCvar> Cvars;
	HostPlugin* pCalling;      // the plugin being called now, for its registrations
	std::string strGameDir;
	std::string strFaults;     // every fault, one per line (metahost_faults)
};

extern CMetaHost g_Host;

// Makes plugin the one being called (pCalling) for the guard's scope, and
// gives the outer one back at its end: calls into plugins may nest.
class CHostCalling
{
public:
	explicit CHostCalling(HostPlugin* plugin) : m_pOuter(g_Host.pCalling) { g_Host.pCalling = plugin; }
	~CHostCalling() { g_Host.pCalling = m_pOuter; }
	CHostCalling(const CHostCalling&) = delete;
	CHostCalling& operator=(const CHostCalling&) = delete;

private:
	HostPlugin* m_pOuter;
};

// Console and log lines through the engine; Fault marks a plugin fault.
void HostPrint(const char* fmt, ...);
void HostLog(const char* fmt, ...);
void HostFault(const char* fmt, ...);
// The same with the arguments taken already, and a prefix before the text.
void HostPrintV(const char* prefix, const char* fmt, va_list ap);
void HostLogV(const char* prefix, const char* fmt, va_list ap);

// Loading (at start-up or by "meta load") and unloading of one plugin.
HostPlugin* HostLoadPlugin(const char* file, PLUG_LOADTIME now);
bool HostUnloadPlugin(HostPlugin* plugin, PL_UNLOAD_REASON reason);
// "meta unpause", and for every paused plugin when a map ends.
bool HostUnpausePlugin(HostPlugin* plugin);
void HostLoadPluginList();
void HostMetaCommand();

// The plugins' view of the engine: commands, variables and utilities.
void HostFillPluginEngine();
void HostFillUtil(mutil_funcs_t* util);
void HostForgetRegistrations(HostPlugin* plugin);

// The served tables, given to the engine and to the game.
void HostFillGameDll(DLL_FUNCTIONS* table);
void HostFillGameNewDll(NEW_DLL_FUNCTIONS* table);
void HostFillGameEngine(enginefuncs_t* table);
// Reports every non-null entry of a plugin's tables the host does not serve.
void HostCheckServed(const HostPlugin* plugin);

// Files: paths relative to the game directory.
std::string HostPath(const char* file);

template <typename Fn>
Fn HostSymbolAs(void* library, const char* name)
{
	void* symbol = VrlDlSym(library, name);
	Fn fn;
	memcpy(&fn, &symbol, sizeof(fn));
	return fn;
}

#endif
