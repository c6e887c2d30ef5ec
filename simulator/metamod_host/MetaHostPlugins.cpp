// Loading, unloading, pausing plugins, the plugin list and the "meta"
// command, whose console lines are those of Metamod-P, so that one test
// reads both hosts.

#include "MetaHost.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
// The value comes from the plugin's own pInfo, so a number outside PT_NEVER..PT_ANYPAUSE gives "?"
// and is not used as an index. The names must stay in the order of the enum's values.
const char* LoadTimeName(PLUG_LOADTIME time)
{
	static const char* const names[] = { "Never", "Start", "Chlvl", "ANY", "Pause" };
	return time >= PT_NEVER && time <= PT_ANYPAUSE ? names[time] : "?";
}

// When a plugin allows it, as a warning names it.
const char* AllowedTimeName(PLUG_LOADTIME time)
{
	static const char* const names[] = { "never", "startup", "changelevel", "anytime", "pausable" };
	return time >= PT_NEVER && time <= PT_ANYPAUSE ? names[time] : "?";
}

// Falls back to the file name while pInfo is null, as it is for a load refused before Meta_Query
// has filled it. The pointer belongs to the plugin record or its info, so it must not be used
// after an unload.
const char* PluginName(const HostPlugin* plugin)
{
	return plugin->pInfo && plugin->pInfo->name ? plugin->pInfo->name : plugin->strFile.c_str();
}

// Fails the load: why goes to the log, the console says to look there; the
// library is closed again.
HostPlugin* Refuse(HostPlugin* plugin, const char* why)
{
	HostLog("[META] ERROR: cannot load %s: %s", plugin->strFile.c_str(), why);
	// Printed while the library is still open, since the name may lie in the library's memory.
	HostPrint("Couldn't load plugin '%s'; see log", PluginName(plugin));
	// Null when the library itself did not open.
	if (plugin->hLibrary)
		VrlDlClose(plugin->hLibrary);
	// Callers come here only before the plugin enters g_Host.Plugins, so no list entry is left
	// pointing at it.
	delete plugin;
	return nullptr;
}

// The getters in Metamod's order, each into a zero-filled table with the
// version Metamod passes; a table counts when its getter answers non-zero.
void FetchTables(HostPlugin* plugin)
{
	const META_FUNCTIONS& meta = plugin->Meta;
	// Handed over by pointer, so a getter may overwrite it; that is why it is set again before
	// each call.
	int version;
	if (meta.pfnGetNewDLLFunctions)
	{
		version = GS_NEWDLL_INTERFACE_VERSION;
		plugin->bNewDll = meta.pfnGetNewDLLFunctions(&plugin->NewDll, &version) != 0;
	}
	// The older getter is asked only when the newer one is missing, not when the newer one answers
	// zero. It takes the version by value.
	if (meta.pfnGetEntityAPI2)
	{
		version = GS_DLL_INTERFACE_VERSION;
		plugin->bDll = meta.pfnGetEntityAPI2(&plugin->Dll, &version) != 0;
	}
	else if (meta.pfnGetEntityAPI)
		plugin->bDll = meta.pfnGetEntityAPI(&plugin->Dll, GS_DLL_INTERFACE_VERSION) != 0;
	if (meta.pfnGetEngineFunctions)
	{
		version = GS_ENGINE_INTERFACE_VERSION;
		plugin->bEngine = meta.pfnGetEngineFunctions(&plugin->Engine, &version) != 0;
	}
	if (meta.pfnGetEntityAPI_Post || meta.pfnGetEntityAPI2_Post || meta.pfnGetNewDLLFunctions_Post ||
		meta.pfnGetEngineFunctions_Post)
		HostFault("%s gives post-call hooks, which this host does not serve", PluginName(plugin));
	// Comes last, when the tables and the flags saying which of them count are filled in.
	HostCheckServed(plugin);
}

// Takes a number as "meta list" prints it, or a name. With three plugins "2" gives Plugins[1],
// while "0" and "4" give null without being tried as names.
HostPlugin* FindPlugin(const char* what)
{
	char* end = nullptr;
	long index = strtol(what, &end, 10);
	// Only text that is a number to its end counts as an index: "2x" stops strtol at the x and is
	// compared as a name instead.
	if (end != what && *end == '\0')
		return index >= 1 && index <= (long)g_Host.Plugins.size() ? g_Host.Plugins[index - 1] : nullptr;
	// Case is ignored, the description and the file both match, and the first plugin in load order
	// wins.
	for (HostPlugin* plugin : g_Host.Plugins)
		if (strcasecmp(PluginName(plugin), what) == 0 || strcasecmp(plugin->strFile.c_str(), what) == 0)
			return plugin;
	return nullptr;
}

// The number in brackets is the one FindPlugin accepts. pInfo is used untested because
// HostLoadPlugin lists a plugin only after Meta_Query has set it.
void ListPlugins()
{
	HostPrint("Currently loaded plugins:");
	HostPrint("      %-15s  stat pend  %-16s  v%-7s  %-5s load  unlod", "description", "file", "ers", "src");
	int index = 0, running = 0;
	for (const HostPlugin* plugin : g_Host.Plugins)
	{
		index++;
		if (!plugin->bPaused)
			running++;
		// Width and precision together pad short texts and cut long ones, so the columns keep
		// their places.
		HostPrint(" [%2d] %-15.15s  %-4s  -    %-16.16s  v%-7.7s  %-5s %-5s %-5s", index, PluginName(plugin),
			plugin->bPaused ? "PAUS" : "RUN", plugin->strFile.c_str(),
			plugin->pInfo->version ? plugin->pInfo->version : " -", plugin->bFromList ? "ini" : "cmd",
			LoadTimeName(plugin->pInfo->loadable), LoadTimeName(plugin->pInfo->unloadable));
	}
	HostPrint("%d plugins, %d running", index, running);
}

// As Metamod-P: a plugin that allows pausing (unloadable PT_ANYPAUSE) stops
// being called; its commands still run.
bool Pause(HostPlugin* plugin)
{
	if (plugin->bPaused)
	{
		HostLog("[META] WARNING: Not pausing plugin '%s'; already paused", PluginName(plugin));
		return false;
	}
	// Being unloadable at any time is not enough: PT_ANYTIME lies below PT_ANYPAUSE, so such a
	// plugin can be unloaded but not paused.
	if (plugin->pInfo->unloadable < PT_ANYPAUSE)
	{
		HostLog("[META] WARNING: Cannot pause plugin '%s'; not allowed by plugin (allowed=%s)", PluginName(plugin),
			AllowedTimeName(plugin->pInfo->unloadable));
		return false;
	}
	plugin->bPaused = true;
	HostLog("[META] Paused plugin '%s'", PluginName(plugin));
	return true;
}
} // namespace

// The plugin's permission is not asked again here, since Pause checked it before setting the flag.
bool HostUnpausePlugin(HostPlugin* plugin)
{
	if (!plugin->bPaused)
	{
		HostLog("[META] WARNING: Cannot unpause plugin '%s'; not currently paused (status=running)", PluginName(plugin));
		return false;
	}
	plugin->bPaused = false;
	HostLog("[META] Unpaused plugin '%s'", PluginName(plugin));
	return true;
}

// Goes through open, query, attach and table fetch, and appends to g_Host.Plugins only when all of
// them are done. A null return means nothing was added to the list; the reason has then been
// printed or logged.
HostPlugin* HostLoadPlugin(const char* file, PLUG_LOADTIME now)
{
	for (const HostPlugin* loaded : g_Host.Plugins)
		if (strcasecmp(loaded->strFile.c_str(), file) == 0)
		{
			HostPrint("Plugin '%s' already in current list; file=%s desc='%s'", PluginName(loaded), file,
				PluginName(loaded));
			return nullptr;
		}
	// Opened only to tell a missing file from a library that does not load, which gets another
	// message.
	FILE* exists = fopen(HostPath(file).c_str(), "rb");
	if (!exists)
	{
		HostPrint("Couldn't resolve given path into a file: %s", file);
		return nullptr;
	}
	fclose(exists);
	HostPlugin* plugin = new HostPlugin();
	plugin->strFile = file;
	// Decides whether the list shows "ini" or "cmd" as the source.
	plugin->bFromList = now == PT_STARTUP;
	plugin->hLibrary = VrlDlOpen(HostPath(file).c_str());
	if (!plugin->hLibrary)
		return Refuse(plugin, "the library does not open");
	GiveFnptrsToDllFn give = HostSymbolAs<GiveFnptrsToDllFn>(plugin->hLibrary, "GiveFnptrsToDll");
	META_QUERY_FN query = HostSymbolAs<META_QUERY_FN>(plugin->hLibrary, "Meta_Query");
	META_ATTACH_FN attach = HostSymbolAs<META_ATTACH_FN>(plugin->hLibrary, "Meta_Attach");
	// Meta_Detach is looked up already here, so a listed plugin is known to have it and
	// HostUnloadPlugin can call it untested. GiveFnptrsToDll may be missing.
	if (!query || !attach || !HostSymbolAs<META_DETACH_FN>(plugin->hLibrary, "Meta_Detach"))
		return Refuse(plugin, "no Meta_Query, Meta_Attach or Meta_Detach");

	bool queried;
	{
		// The braces limit this to the time the plugin's code runs: commands and variables it
		// registers meanwhile take their owner from g_Host.pCalling.
		CHostCalling calling(plugin);
		if (give)
		{
			// The plugin gets a copy on the stack, so writes to it do not reach the host's table
			// and the comparison below notices them. The pointer is good only during the call.
			enginefuncs_t table = g_Host.PluginEngine;
			give(&table, g_Host.pGlobals);
			if (memcmp(&table, &g_Host.PluginEngine, sizeof(table)) != 0)
				HostFault("%s changed the engine table given to GiveFnptrsToDll", file);
		}
		queried = query(META_INTERFACE_VERSION, &plugin->pInfo, &g_Host.Util) == 1 && plugin->pInfo;
	}
	if (!queried)
		return Refuse(plugin, "Meta_Query failed");
	// atoi stops at the first character that is no digit, so only the leading number has to agree:
	// "5:10" and "5:13" both give 5.
	if (!plugin->pInfo->ifvers || atoi(plugin->pInfo->ifvers) != atoi(META_INTERFACE_VERSION))
		return Refuse(plugin, "built for another interface version");
	// The constants grow with permission: a "meta load" passes PT_ANYTIME, which refuses a plugin
	// that allows loading only at startup.
	if (plugin->pInfo->loadable < now || plugin->pInfo->loadable == PT_NEVER)
		return Refuse(plugin, "it may not be loaded now");

	bool attached;
	{
		CHostCalling calling(plugin);
		attached = attach(now, &plugin->Meta, &g_Host.Globals, &g_Host.GameFuncs) == 1;
		// The getters are plugin code too, so they run while calling is still in force, and only
		// after a successful attach.
		if (attached)
			FetchTables(plugin);
	}
	if (!attached)
		return Refuse(plugin, "Meta_Attach failed");
	g_Host.Plugins.push_back(plugin);
	HostPrint("Loaded plugin '%s' successfully", PluginName(plugin));
	return plugin;
}

// On false the plugin stays loaded and listed; on true the record is deleted and the caller's
// pointer is dead.
bool HostUnloadPlugin(HostPlugin* plugin, PL_UNLOAD_REASON reason)
{
	if (plugin->pInfo->unloadable < PT_ANYTIME)
	{
		HostPrint("Unload failed for plugin '%s'", PluginName(plugin));
		return false;
	}
	META_DETACH_FN detach = HostSymbolAs<META_DETACH_FN>(plugin->hLibrary, "Meta_Detach");
	bool detached;
	{
		CHostCalling calling(plugin);
		detached = detach(PT_ANYTIME, reason) == 1;
	}
	if (!detached)
	{
		HostLog("[META] WARNING: dll: Failed to detach plugin '%s'; ", PluginName(plugin));
		HostPrint("Unload failed for plugin '%s'", PluginName(plugin));
		return false;
	}
	// Later plugins move up: when number 2 of three goes, the former number 3 is listed as 2.
	for (size_t i = 0; i < g_Host.Plugins.size(); i++)
		if (g_Host.Plugins[i] == plugin)
			g_Host.Plugins.erase(g_Host.Plugins.begin() + i);
	// Must come before the library closes: it marks the plugin's commands invalid, so RunCommand
	// prints a notice where it would otherwise call into unmapped code.
	HostForgetRegistrations(plugin);
	// Copied because the text may lie in the library closed on the next line.
	std::string name = PluginName(plugin);
	VrlDlClose(plugin->hLibrary);
	HostPrint("Unloaded plugin '%s'", name.c_str());
	delete plugin;
	return true;
}

// addons/metamod/plugins.ini: "win32 <path> [description]" per plugin;
// lines of other platforms, blank lines and comments (";", "#", "//") are
// passed over.
void HostLoadPluginList()
{
	FILE* list = fopen(HostPath("addons/metamod/plugins.ini").c_str(), "r");
	if (!list)
		return;
	char line[512];
	while (fgets(line, sizeof(line), list))
	{
		char platform[32], file[400];
		// The widths leave one byte for the terminator. Blank and one-word lines fail here, and
		// whatever follows the path is ignored.
		if (sscanf(line, "%31s %399s", platform, file) != 2)
			continue;
		if (platform[0] == ';' || platform[0] == '#' || strncmp(platform, "//", 2) == 0)
			continue;
		if (strcmp(platform, "win32") != 0)
			continue;
		// The result is not looked at, so a plugin that fails does not keep the following ones
		// from loading.
		HostLoadPlugin(file, PT_STARTUP);
	}
	fclose(list);
}

void HostMetaCommand()
{
	const enginefuncs_t& e = g_Host.Engine;
	const char* sub = e.pfnCmd_Argc() > 1 ? e.pfnCmd_Argv(1) : "";
	bool named = e.pfnCmd_Argc() > 2;
	// Looked up before the subcommand is known; "load" and "list" make no use of it.
	HostPlugin* plugin = named ? FindPlugin(e.pfnCmd_Argv(2)) : nullptr;
	// These three need a loaded plugin. Without an argument they fall through to the last branch,
	// which prints their usage; with an unknown one they report that nothing matches.
	bool pluginCommand = strcasecmp(sub, "unload") == 0 || strcasecmp(sub, "pause") == 0 ||
		strcasecmp(sub, "unpause") == 0;
	if (!*sub)
		HostPrint("usage: meta <command> [<arguments>]");
	else if (strcasecmp(sub, "list") == 0)
		ListPlugins();
	else if (strcasecmp(sub, "load") == 0 && named)
		HostLoadPlugin(e.pfnCmd_Argv(2), PT_ANYTIME);
	else if (pluginCommand && named && !plugin)
		HostPrint("Couldn't find plugin matching '%s'", e.pfnCmd_Argv(2));
	else if (strcasecmp(sub, "unload") == 0 && plugin)
		HostUnloadPlugin(plugin, PNL_COMMAND);
	else if (strcasecmp(sub, "pause") == 0 && plugin)
		HostPrint(Pause(plugin) ? "Paused plugin '%s'" : "Pause failed for plugin '%s'", PluginName(plugin));
	else if (strcasecmp(sub, "unpause") == 0 && plugin)
		HostPrint(HostUnpausePlugin(plugin) ? "Unpaused plugin '%s'" : "Unpause failed for plugin '%s'", PluginName(plugin));
	else if (named || !pluginCommand)
		HostPrint("Unrecognized meta command: %s", sub);
	else
		HostPrint("usage: meta %s <plugin>", sub);
}
