#include "CVSPCallback.h"

#include "CServerPlugin.h"
#include "CSourceHookImpl.h"
#include "MakeVersion.h"
#include "SourceGlobals.h"

#include <stdlib.h>
#include <string.h>

// The library's own hooking instance, for the loader's mode.
static SourceHook::CSourceHookImpl s_SHImpl;
static SourceHook::ISourceHook* s_SHPtr = &s_SHImpl;

struct VspInterfaceRow
{
	const char* pszName;
	bool bEngine;
	void** ppGlobal;
	const char* pszMessage;
};

// The search order; the checks afterwards go engine first.
static const VspInterfaceRow s_Rows[] = {
	{ INTERFACEVERSION_SERVERGAMEDLL, false, reinterpret_cast<void**>(&server), "server" },
	{ INTERFACEVERSION_VENGINESERVER, true, reinterpret_cast<void**>(&engine), "engine" },
	{ INTERFACEVERSION_SERVERGAMEENTS, false, reinterpret_cast<void**>(&gameents), "gameents" },
	{ INTERFACEVERSION_ENGINETRACE_SERVER, true, reinterpret_cast<void**>(&enginetrace), "enginetrace" },
	{ CVAR_INTERFACE_VERSION, true, reinterpret_cast<void**>(&icvar), "icvar" },
	{ INTERFACEVERSION_SERVERGAMECLIENTS, false, reinterpret_cast<void**>(&sgc), "sgc" },
	{ INTERFACEVERSION_ISERVERPLUGINHELPERS, true, reinterpret_cast<void**>(&isph), "isph" },
	{ INTERFACEVERSION_GAMEEVENTSMANAGER2, true, reinterpret_cast<void**>(&GameEvent), "GameEvent" },
	{ INTERFACEVERSION_PLAYERINFOMANAGER, false, reinterpret_cast<void**>(&ipim), "ipim" },
};
static const int s_CheckOrder[] = { 1, 0, 2, 3, 4, 5, 6, 7, 8 };

// The engine drops the record of a refused load, and dropping a record
// calls its Unload: the same object when the file is loaded already. That
// Unload belongs to the refusal, not to the record that holds the library.
static bool s_bRefusedRecord = false;

bool CVSPCallback::Load(CreateInterfaceFn interfaceFactory, CreateInterfaceFn gameServerFactory)
{
	s_bRefusedRecord = false;
	// Both entries share every global: one load at a time, whichever entry.
	if (g_CServerPlugin.m_bMetamod || g_CServerPlugin.m_bServerPluginLoaded)
	{
		g_CServerPlugin.PrintfConsole("[VRL] %s", VRL_OTHER_LOADER_TEXT);
		s_bRefusedRecord = g_CServerPlugin.m_bServerPluginLoaded;
		return false;
	}
	g_PLID = 0;
	g_SHPtr = s_SHPtr;
	for (const VspInterfaceRow& row : s_Rows)
	{
		CreateInterfaceFn factory = row.bEngine ? interfaceFactory : gameServerFactory;
		size_t size = strlen(row.pszName) + 1;
		char* name = static_cast<char*>(calloc(size, 1));
		if (!name)
			return false;
		*row.ppGlobal = nullptr;
		for (int version = 99; version >= 0 && factory; version--)
		{
			MAKEVERSION(version, name, row.pszName);
			*row.ppGlobal = factory(name, nullptr);
			if (*row.ppGlobal)
			{
				g_CServerPlugin.PrintfConsole("[VRL] found %s", name);
				break;
			}
		}
		free(name);
	}
	bool complete = true;
	for (int i : s_CheckOrder)
	{
		if (!*s_Rows[i].ppGlobal)
		{
			g_CServerPlugin.PrintfConsole("[VRL] Could not get a pointer for %s", s_Rows[i].pszMessage);
			complete = false;
		}
	}
	if (!complete)
		return false;

	g_CServerPlugin.RegisterVersionVar();
	g_CServerPlugin.AddBlindListener();
	g_CServerPlugin.LoadHook_PutIn();
	g_CServerPlugin.m_bServerPluginLoaded = true;
	return true;
}

void CVSPCallback::Unload()
{
	if (s_bRefusedRecord)
	{
		s_bRefusedRecord = false;
		return;
	}
	// An entry whose own load did not succeed holds nothing.
	if (!g_CServerPlugin.m_bServerPluginLoaded)
		return;
	g_CServerPlugin.UnLoadHook_PutIn();
	g_CServerPlugin.WithdrawAll();
	g_CServerPlugin.m_bServerPluginLoaded = false;
}

// The engine stops this entry's callbacks; the library's own hooks rest
// with them, so no half of it runs.
void CVSPCallback::Pause()
{
	if (!g_CServerPlugin.m_bServerPluginLoaded)
		return;
	s_SHImpl.PausePlugin(0, true);
	g_CServerPlugin.OnPause();
}

void CVSPCallback::UnPause()
{
	if (!g_CServerPlugin.m_bServerPluginLoaded)
		return;
	g_CServerPlugin.OnUnpause();
	s_SHImpl.PausePlugin(0, false);
}

const char* CVSPCallback::GetPluginDescription()
{
	return g_CServerPlugin.GetDescription();
}

void CVSPCallback::LevelInit(const char* mapName)
{
}

void CVSPCallback::ServerActivate(edict_t* edictList, int edictCount, int clientMax)
{
	CServerPlugin::OnServerActivate();
}

void CVSPCallback::GameFrame(bool simulating)
{
	// Whatever followed a refusal, the next Unload is the holder's.
	s_bRefusedRecord = false;
	CServerPlugin::OnGameFrame();
}

void CVSPCallback::LevelShutdown()
{
}

void CVSPCallback::ClientActive(edict_t* edict)
{
}

void CVSPCallback::ClientDisconnect(edict_t* edict)
{
	CServerPlugin::OnClientDisconnect(edict);
}

void CVSPCallback::ClientPutInServer(edict_t* edict, const char* playerName)
{
}

void CVSPCallback::SetCommandClient(int index)
{
}

void CVSPCallback::ClientSettingsChanged(edict_t* edict)
{
}

PLUGIN_RESULT CVSPCallback::ClientConnect(bool* allowConnect, edict_t* edict, const char* name,
	const char* address, char* reject, int maxRejectLen)
{
	return PLUGIN_CONTINUE;
}

PLUGIN_RESULT CVSPCallback::ClientCommand(edict_t* edict, const CCommand& args)
{
	return CServerPlugin::OnClientCommand(edict, args) ? PLUGIN_STOP : PLUGIN_CONTINUE;
}

PLUGIN_RESULT CVSPCallback::NetworkIDValidated(const char* userName, const char* networkId)
{
	return PLUGIN_CONTINUE;
}

void CVSPCallback::OnQueryCvarValueFinished(QueryCvarCookie_t cookie, edict_t* edict,
	EQueryCvarValueStatus status, const char* name, const char* value)
{
	CServerPlugin::OnCvarAnswer(cookie, edict, status, name, value);
}
