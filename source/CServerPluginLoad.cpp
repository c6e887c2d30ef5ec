#include "CServerPlugin.h"

#include "Interface.h"
#include "SourceGlobals.h"
#include "SourceHooks.h"

#include <stdio.h>

IVEngineServer* engine = nullptr;
ICvar* icvar = nullptr;
IEngineTrace* enginetrace = nullptr;
IServerPluginHelpers* isph = nullptr;
IGameEventManager2* GameEvent = nullptr;
IServerGameDLL* server = nullptr;
IServerGameEnts* gameents = nullptr;
IServerGameClients* sgc = nullptr;
IPlayerInfoManager* ipim = nullptr;
IServerPluginCallbacks* vsp_callbacks = nullptr;
SourceMM::ISmmAPI* g_SMAPI = nullptr;
SourceMM::ISmmPlugin* g_PLAPI = nullptr;
SourceMM::PluginId g_PLID = 0;
SourceHook::ISourceHook* g_SHPtr = nullptr;
CGlobalVars* gpGlobals = nullptr;

// The two entry objects, as the loaders ask the factory for them.
typedef SourceMM::ISmmPlugin ISmmPlugin;
EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CServerPlugin, ISmmPlugin, METAMOD_PLAPI_NAME, g_CServerPlugin);
EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CVSPCallback, IServerPluginCallbacks, INTERFACEVERSION_ISERVERPLUGINCALLBACKS,
	g_CServerPlugin.m_VSPCallback);

// The cvar-answer hook is on the host's server-plugin object once it listens.
static bool s_bCvarHook = false;
// The listener for "player_blind" and the version variable are registered.
static bool s_bListening = false;
static bool s_bVersionVar = false;
// The player entity whose SetTransmit each slot hooked, until unload.
enum
{
	MAX_HOOKED_SLOTS = 256,
};
static CBaseEntity* s_pHookedEntity[MAX_HOOKED_SLOTS];

static void AddCvarAnswerHook()
{
	if (s_bCvarHook || !vsp_callbacks)
		return;
	s_bCvarHook = CCvarAnswerHook::Add(g_SHPtr, g_PLID, vsp_callbacks, &CServerPlugin::hooked_OnQueryCvarValueFinished) != 0;
}

struct InterfaceRow
{
	const char* pszName;
	bool bEngine;
	int iMin;
	void** ppGlobal;
};

bool CServerPlugin::Load(SourceMM::PluginId id, SourceMM::ISmmAPI* ismm, char* error, size_t maxlen, bool late)
{
	// Both entries share every global: one load at a time, whichever entry.
	if (m_bServerPluginLoaded || m_bMetamod)
	{
		if (error && maxlen)
			ismm->Format(error, maxlen, "%s", VRL_OTHER_LOADER_TEXT);
		return false;
	}
	g_SMAPI = ismm;
	g_SHPtr = static_cast<SourceHook::ISourceHook*>(ismm->MetaFactory(MMIFACE_SOURCEHOOK, nullptr, nullptr));
	g_PLAPI = this;
	g_PLID = id;
	// Without the host's hooking the library cannot see the game.
	if (!g_SHPtr)
	{
		if (error && maxlen)
			ismm->Format(error, maxlen, "Could not find interface: %s", MMIFACE_SOURCEHOOK);
		return false;
	}

	const InterfaceRow rows[] = {
		{ CVAR_INTERFACE_VERSION, true, -1, reinterpret_cast<void**>(&icvar) },
		{ INTERFACEVERSION_SERVERGAMEDLL, false, 0, reinterpret_cast<void**>(&server) },
		{ INTERFACEVERSION_SERVERGAMEENTS, false, 0, reinterpret_cast<void**>(&gameents) },
		{ INTERFACEVERSION_ENGINETRACE_SERVER, true, 0, reinterpret_cast<void**>(&enginetrace) },
		{ INTERFACEVERSION_VENGINESERVER, true, -1, reinterpret_cast<void**>(&engine) },
		{ INTERFACEVERSION_SERVERGAMECLIENTS, false, 0, reinterpret_cast<void**>(&sgc) },
		{ INTERFACEVERSION_ISERVERPLUGINHELPERS, true, 0, reinterpret_cast<void**>(&isph) },
		{ INTERFACEVERSION_GAMEEVENTSMANAGER2, true, -1, reinterpret_cast<void**>(&GameEvent) },
		{ INTERFACEVERSION_PLAYERINFOMANAGER, false, 0, reinterpret_cast<void**>(&ipim) },
	};
	for (const InterfaceRow& row : rows)
	{
		CreateInterfaceFn factory = row.bEngine ? ismm->GetEngineFactory(true) : ismm->GetServerFactory(true);
		*row.ppGlobal = ismm->VInterfaceMatch(factory, row.pszName, row.iMin);
		if (!*row.ppGlobal)
		{
			if (error && maxlen)
				ismm->Format(error, maxlen, "Could not find interface: %s", row.pszName);
			return false;
		}
	}

	vsp_callbacks = ismm->GetVSPInfo(nullptr);
	if (vsp_callbacks)
		AddCvarAnswerHook();
	else
	{
		ismm->AddListener(this, this);
		ismm->EnableVSPListener();
	}

	gpGlobals = ismm->GetCGlobals();
	RegisterVersionVar();

	m_pSmmAPI = ismm;
	LoadHooks();

	// A load on a running map starts the core now.
	if (gpGlobals && gpGlobals->framecount > 1)
		Init();

	m_bMetamod = true;
	return true;
}

bool CServerPlugin::Unload(char* error, size_t maxlen)
{
	// An entry whose own load did not succeed holds nothing.
	if (!m_bMetamod)
		return true;
	UnloadHooks();
	WithdrawAll();
	// Nothing registers through the host any more.
	m_bMetamod = false;
	return true;
}

// The host pauses every hook of this plugin after this returns true.
bool CServerPlugin::Pause(char* error, size_t maxlen)
{
	OnPause();
	return true;
}

// Called before the host lets the hooks run again.
bool CServerPlugin::Unpause(char* error, size_t maxlen)
{
	OnUnpause();
	return true;
}

void CServerPlugin::AllPluginsLoaded()
{
}

void CServerPlugin::OnVSPListening(IServerPluginCallbacks* callbacks)
{
	vsp_callbacks = callbacks;
	AddCvarAnswerHook();
}

void CServerPlugin::LoadHooks()
{
	LoadHook_PutIn();
	CClientCommandHook::Add(g_SHPtr, g_PLID, sgc, &CServerPlugin::hooked_ClientCommand);
	CDisconnectHook::Add(g_SHPtr, g_PLID, sgc, &CServerPlugin::hooked_ClientDisconnect);
	CGameFrameHook::Add(g_SHPtr, g_PLID, server, &CServerPlugin::hooked_GameFrame);
	CServerActivateHook::Add(g_SHPtr, g_PLID, server, &CServerPlugin::hooked_ServerActivate);
	AddBlindListener();
	m_bHooksLoaded = true;
}

void CServerPlugin::UnloadHooks()
{
	if (!m_bHooksLoaded)
		return;
	UnLoadHook_PutIn();
	CClientCommandHook::Remove(g_SHPtr, g_PLID, sgc, &CServerPlugin::hooked_ClientCommand);
	CDisconnectHook::Remove(g_SHPtr, g_PLID, sgc, &CServerPlugin::hooked_ClientDisconnect);
	CGameFrameHook::Remove(g_SHPtr, g_PLID, server, &CServerPlugin::hooked_GameFrame);
	CServerActivateHook::Remove(g_SHPtr, g_PLID, server, &CServerPlugin::hooked_ServerActivate);
	if (s_bCvarHook)
		CCvarAnswerHook::Remove(g_SHPtr, g_PLID, vsp_callbacks, &CServerPlugin::hooked_OnQueryCvarValueFinished);
	s_bCvarHook = false;
	WithdrawCommands();
}

// A post-hook: the player is taken after the game has put him in.
void CServerPlugin::LoadHook_PutIn()
{
	CPutInHook::Add(g_SHPtr, g_PLID, sgc, &CServerPlugin::hooked_ClientPutInServer, true);
}

void CServerPlugin::UnLoadHook_PutIn()
{
	CPutInHook::Remove(g_SHPtr, g_PLID, sgc, &CServerPlugin::hooked_ClientPutInServer, true);
}

void CServerPlugin::HookEntity(int slot, CBaseEntity* entity)
{
	if (slot < 1 || slot >= MAX_HOOKED_SLOTS || !entity || s_pHookedEntity[slot] == entity)
		return;
	// The slot's earlier entity is gone; its hook is removed by address.
	if (s_pHookedEntity[slot])
		CSetTransmitHook::Remove(g_SHPtr, g_PLID, s_pHookedEntity[slot], &CServerPlugin::hooked_SetTransmit);
	s_pHookedEntity[slot] = nullptr;
	// An entity built where another slot's old one stood has its hook already.
	for (int other = 1; other < MAX_HOOKED_SLOTS; other++)
	{
		if (s_pHookedEntity[other] == entity)
		{
			s_pHookedEntity[other] = nullptr;
			s_pHookedEntity[slot] = entity;
			return;
		}
	}
	if (CSetTransmitHook::Add(g_SHPtr, g_PLID, entity, &CServerPlugin::hooked_SetTransmit))
		s_pHookedEntity[slot] = entity;
}

bool CServerPlugin::HooksEntity(int slot, CBaseEntity* entity) const
{
	return slot >= 1 && slot < MAX_HOOKED_SLOTS && entity && s_pHookedEntity[slot] == entity;
}

void CServerPlugin::UnhookEntities()
{
	for (int i = 0; i < MAX_HOOKED_SLOTS; i++)
	{
		if (!s_pHookedEntity[i])
			continue;
		CSetTransmitHook::Remove(g_SHPtr, g_PLID, s_pHookedEntity[i], &CServerPlugin::hooked_SetTransmit);
		s_pHookedEntity[i] = nullptr;
	}
}

// Nothing the engine or the host keeps may lead into the library once it
// is unloaded; the host withdraws only what came through its own calls.
void CServerPlugin::WithdrawAll()
{
	UnhookEntities();
	WithdrawCommands();
	if (s_bListening && GameEvent)
		GameEvent->RemoveListener(this);
	s_bListening = false;
	if (s_bVersionVar && icvar)
		icvar->UnregisterConCommand(&g_VersionVar);
	s_bVersionVar = false;
	ConVar_Unregister();
	m_bPaused = false;
}

// "vorlin_version" goes to the engine now, and every later command
// registers itself through RegisterConCommandBase when it is made.
void CServerPlugin::RegisterVersionVar()
{
	g_pCVar = icvar;
	ConVar_Register(0, this);
	s_bVersionVar = true;
}

void CServerPlugin::AddBlindListener()
{
	s_bListening = GameEvent->AddListener(this, "player_blind", true);
}
