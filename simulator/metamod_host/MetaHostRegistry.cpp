// What plugins register with the engine goes through the host, as in the
// real host: a command is registered under the host's copy of its name with
// the host's one handler, which calls the plugin's function while the plugin
// is loaded; a variable is registered as the host's copy of the record. So
// the engine never holds a pointer into a plugin's library, and both stay
// when the plugin goes: the command then only says so, the variable keeps
// its value, and a plugin loaded again under the same names takes them up.

#include "MetaHost.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
HostCommand* FindCommand(const char* name)
{
	for (HostCommand& command : g_Host.Commands)
		if (strcasecmp(command.pszName, name) == 0)
			return &command;
	return nullptr;
}

HostCvar* FindCvar(const char* name)
{
	for (HostCvar& cvar : g_Host.Cvars)
		if (strcasecmp(cvar.pCvar->name, name) == 0)
			return &cvar;
	return nullptr;
}

void RunCommand()
{
	const char* name = g_Host.Engine.pfnCmd_Argv(0);
	HostCommand* command = name ? FindCommand(name) : nullptr;
	if (!command)
		return;
	if (!command->bValid)
	{
		HostPrint("[metamod: command '%s' unavailable; plugin unloaded]", command->pszName);
		return;
	}
	CHostCalling calling(command->pOwner);
	command->pfnHandler();
}

void AddServerCommand(const char* name, void (*handler)())
{
	if (!name || !handler)
		return;
	HostCommand* command = FindCommand(name);
	if (command)
	{
		command->pfnHandler = handler;
		command->pOwner = g_Host.pCalling;
		command->bValid = true;
		return;
	}
	HostCommand added = { strdup(name), handler, g_Host.pCalling, true };
	g_Host.Commands.push_back(added);
	g_Host.Engine.pfnAddServerCommand(added.pszName, RunCommand);
}

void CVarRegister(cvar_t* pCvar)
{
	if (!pCvar || !pCvar->name)
		return;
	HostCvar* known = FindCvar(pCvar->name);
	if (known)
	{
		known->pOwner = g_Host.pCalling;
		known->bValid = true;
		return;
	}
	cvar_t* copy = static_cast<cvar_t*>(calloc(1, sizeof(cvar_t)));
	*copy = *pCvar;
	copy->name = strdup(pCvar->name);
	copy->string = strdup(pCvar->string ? pCvar->string : "");
	HostCvar added = { copy, g_Host.pCalling, true };
	g_Host.Cvars.push_back(added);
	g_Host.Engine.pfnCVarRegister(copy);
}

// "<logtag> " before the plugin's text ("<logtag> ERROR: " for an error).
std::string LogPrefix(plid_t plid, const char* kind)
{
	return std::string(plid && plid->logtag ? plid->logtag : "[?]") + " " + kind;
}

void LogConsole(plid_t plid, const char* fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	HostPrintV(LogPrefix(plid, "").c_str(), fmt, ap);
	va_end(ap);
}

void LogMessage(plid_t plid, const char* fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	HostLogV(LogPrefix(plid, "").c_str(), fmt, ap);
	va_end(ap);
}

void LogError(plid_t plid, const char* fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	HostLogV(LogPrefix(plid, "ERROR: ").c_str(), fmt, ap);
	va_end(ap);
}
} // namespace

void HostFillPluginEngine()
{
	g_Host.PluginEngine = g_Host.Engine;
	g_Host.PluginEngine.pfnAddServerCommand = AddServerCommand;
	g_Host.PluginEngine.pfnCVarRegister = CVarRegister;
}

// The utilities this host offers: the four log entries.
void HostFillUtil(mutil_funcs_t* util)
{
	memset(util, 0, sizeof(*util));
	util->pfnLogConsole = LogConsole;
	util->pfnLogMessage = LogMessage;
	util->pfnLogError = LogError;
	util->pfnLogDeveloper = LogMessage;
}

void HostForgetRegistrations(HostPlugin* plugin)
{
	for (HostCommand& command : g_Host.Commands)
		if (command.pOwner == plugin)
		{
			command.bValid = false;
			command.pOwner = nullptr;
		}
	for (HostCvar& cvar : g_Host.Cvars)
		if (cvar.pOwner == plugin)
		{
			cvar.bValid = false;
			cvar.pOwner = nullptr;
		}
}
