// A small plugin of our own for the Source simulator's tests, loadable by
// the engine's server-plugin loader and by the Metamod:Source host. It
// reports what reaches it on the console ("[ssim] ..."), and offers console
// commands that make it use the engine: "ssim_kick", "ssim_chat",
// "ssim_trace", "ssim_query", "ssim_hide" (a SetTransmit hook that keeps
// one player out of another's updates), and "ssim_sloppy 1", after which
// its unload leaves its commands, listener and hooks behind (to show the
// faults the simulator records). It hooks through the host's ISourceHook
// under Metamod:Source and through an instance of its own otherwise.

#include "Bitbuf.h"
#include "Convar.h"
#include "Dbg.h"
#include "CSourceHookImpl.h"
#include "Interface.h"
#include "SourceHookPlugin.h"
#include "source_api.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
// Both entry classes at the end feed the same path: a load fills these shared pointers through
// FetchInterfaces, picks a SourceHook instance and calls Start, which registers the console
// commands and the event listener. The commands then use the pointers without checking them, so
// nothing may be registered before the fetch has succeeded. Stop undoes Start and the hooks,
// unless g_bSloppy tells it to leave everything in place. g_bMetamod remembers which loader was
// used, since registering and unregistering differ between the two.
IVEngineServer* g_pEngine = nullptr;
IEngineTrace* g_pTrace = nullptr;
IServerPluginHelpers* g_pHelpers = nullptr;
IGameEventManager2* g_pEvents = nullptr;
IServerGameClients* g_pClients = nullptr;
IPlayerInfoManager* g_pPlayers = nullptr;
SourceMM::ISmmAPI* g_pSmm = nullptr;
// The owner id passed to each hook's Add and Remove: the host's plugin id under Metamod:Source, 0
// with the engine's loader.
SourceMM::PluginId g_iId = 0;
bool g_bSloppy = false;
bool g_bMetamod = false;
SourceHook::ISourceHook* g_pSH = nullptr;
// Owned here and set only by the engine's load, where g_pSH points to the same object. Under
// Metamod:Source g_pSH belongs to the host and must not be freed.
SourceHook::CSourceHookImpl* g_pOwnSH = nullptr;

// Has no definition here: it only gives entity pointers a type of their own, and fields are read
// by byte offset.
struct CGameEntity;
typedef SourceHook::CHook<CGameEntity, SRC_ENT_SLOT_SETTRANSMIT, void(CCheckTransmitInfo*, bool)> CTransmitHook;
// The entity hooked for each target, by edict index. The size of 65 lets the indices 1 to 64 be
// used as they are.
CGameEntity* g_Hooked[65];
// Indexed [viewer][target], both edict indices, so hiding works in one direction only.
bool g_Hidden[65][65];

ConVar g_Version("ssim_plugin_version", "1.0", FCVAR_GAMEDLL | FCVAR_NOTIFY | FCVAR_REPLICATED);

edict_t* EdictOfUserId(int userId)
{
	// Tries the edicts 1 to 64 in turn. The result is null when no player has the id or the engine
	// interface is not there yet.
	for (int i = 1; g_pEngine && i <= 64; i++)
	{
		edict_t* edict = g_pEngine->PEntityOfEntIndex(i);
		if (edict && g_pEngine->GetPlayerUserId(edict) == userId)
			return edict;
	}
	return nullptr;
}

void KickCommand(const CCommand& args)
{
	char line[128];
	// For example, ssim_kick 3 "bye now" queues kickid 3 "bye now". The message is one argument,
	// so text with spaces must come in quotes.
	snprintf(line, sizeof(line), "kickid %s \"%s\"\n", args.Arg(1), args.Arg(2));
	g_pEngine->ServerCommand(line);
}

class CAllPlayers : public IRecipientFilter
{
public:
	bool IsReliable() const override { return false; }
	bool IsInitMessage() const override { return false; }
	int GetRecipientCount() const override { return m_iCount; }
	// A slot outside the filled part gives -1 and never reads the unset rest of the array.
	int GetRecipientIndex(int slot) const override { return slot >= 0 && slot < m_iCount ? m_Indices[slot] : -1; }

	// One place for each index ChatCommand tries, so its loop cannot overrun the array.
	int m_Indices[64];
	int m_iCount = 0;
};

void ChatCommand(const CCommand& args)
{
	CAllPlayers filter;
	for (int i = 1; i <= 64; i++)
	{
		edict_t* edict = g_pEngine->PEntityOfEntIndex(i);
		// Leaves out free edicts, edicts with no entity behind them and those without a positive
		// user id.
		if (edict && !edict->IsFree() && edict->GetUnknown() && g_pEngine->GetPlayerUserId(edict) > 0)
			filter.m_Indices[filter.m_iCount++] = i;
	}
	bf_write* message = g_pEngine->UserMessageBegin(&filter, SRC_USERMSG_SAYTEXT);
	// Without a buffer no message was begun, so MessageEnd must not be called either.
	if (!message)
		return;
	message->WriteByte(0);
	// ArgS is the text after the command name, taken whole and not split into arguments.
	message->WriteString(args.ArgS());
	message->WriteByte(0);
	g_pEngine->MessageEnd();
}

class CSkipOne : public ITraceFilter
{
public:
	// Refuses just the one entity, whatever the contents mask. With m_pSkip left null, every real
	// entity can be hit.
	bool ShouldHitEntity(IHandleEntity* entity, int) override { return entity != m_pSkip; }
	TraceType_t GetTraceType() const override { return TRACE_EVERYTHING; }
	IHandleEntity* m_pSkip = nullptr;
};

// ssim_trace x1 y1 z1 x2 y2 z2 [user id to pass through]
void TraceCommand(const CCommand& args)
{
	Vector start = { (float)atof(args.Arg(1)), (float)atof(args.Arg(2)), (float)atof(args.Arg(3)) };
	Vector end = { (float)atof(args.Arg(4)), (float)atof(args.Arg(5)), (float)atof(args.Arg(6)) };
	CSkipOne filter;
	// ArgC counts the command name too: six coordinates make 7, and an eighth entry is the user
	// id. An unknown id leaves the filter empty.
	edict_t* skip = args.ArgC() > 7 ? EdictOfUserId(atoi(args.Arg(7))) : nullptr;
	// The trace hands the filter entity handles, so the player's edict is followed to its handle
	// for the pointers to compare equal.
	if (skip && skip->GetIServerEntity())
		filter.m_pSkip = skip->GetIServerEntity()->GetCollideable()->GetEntityHandle();
	Ray_t ray;
	ray.Init(start, end);
	trace_t result;
	g_pTrace->TraceRay(ray, MASK_SOLID, &filter, &result);
	const char* className = "none";
	if (result.m_pEnt)
	{
		// The class name is a string pointer stored inside the entity, hence the read through a
		// pointer to a pointer at that offset.
		const char* name = *reinterpret_cast<const char* const*>(reinterpret_cast<const char*>(result.m_pEnt) + SRC_ENT_CLASSNAME_OFFSET);
		className = name ? name : "(null)";
	}
	Msg("[ssim] trace %.3f %s\n", result.fraction, className);
}

void QueryCommand(const CCommand& args)
{
	edict_t* edict = EdictOfUserId(atoi(args.Arg(1)));
	// An unknown user id prints the invalid cookie and asks nobody. Otherwise the answer comes
	// later, and OnQueryCvarValueFinished prints it with the same cookie.
	int cookie = edict ? g_pHelpers->StartQueryCvarValue(edict, args.Arg(2)) : InvalidQueryCvarCookie;
	Msg("[ssim] query %d\n", cookie);
}

void OnSetTransmit(CCheckTransmitInfo* info, bool)
{
	// The handler gets only the call's arguments; the entity that SetTransmit was called on comes
	// from the hook itself.
	CGameEntity* entity = CTransmitHook::Object(g_pSH);
	edict_t* edict = *reinterpret_cast<edict_t**>(reinterpret_cast<char*>(entity) + SRC_ENT_EDICT_OFFSET);
	int target = g_pEngine->IndexOfEdict(edict);
	int viewer = g_pEngine->IndexOfEdict(info->m_pClientEnt);
	// Both indices are checked before they index g_Hidden. Superceding skips the game's own
	// SetTransmit, so the target is not marked for this viewer; for other viewers the handler sets
	// no result.
	if (target > 0 && target <= 64 && viewer > 0 && viewer <= 64 && g_Hidden[viewer][target])
		g_pSH->SetRes(SourceHook::MRES_SUPERCEDE);
}

// ssim_hide <viewer user id> <target user id>
void HideCommand(const CCommand& args)
{
	edict_t* viewer = EdictOfUserId(atoi(args.Arg(1)));
	edict_t* target = EdictOfUserId(atoi(args.Arg(2)));
	if (!viewer || !target || !target->GetNetworkable())
		return;
	int index = g_pEngine->IndexOfEdict(target);
	CGameEntity* entity = reinterpret_cast<CGameEntity*>(target->GetNetworkable()->GetBaseEntity());
	// One hook serves all viewers of a target: hiding it from a second viewer only sets another
	// flag. A different entity at the same index is hooked anew.
	if (g_Hooked[index] != entity)
	{
		g_Hooked[index] = entity;
		Msg("[ssim] hook %d\n", CTransmitHook::Add(g_pSH, g_iId, entity, OnSetTransmit) != 0);
	}
	// With the viewer at index 2 and the target at 5 this sets g_Hidden[2][5]; player 5 still sees
	// player 2.
	g_Hidden[g_pEngine->IndexOfEdict(viewer)][index] = true;
}

// Used by both ssim_show and Stop. Remove gets the same id, entity and handler as Add did, and the
// cleared tables let a later ssim_hide start afresh.
void RemoveHooks()
{
	for (int i = 0; i <= 64; i++)
	{
		if (g_Hooked[i])
			CTransmitHook::Remove(g_pSH, g_iId, g_Hooked[i], OnSetTransmit);
		g_Hooked[i] = nullptr;
	}
	memset(g_Hidden, 0, sizeof(g_Hidden));
}

void SloppyCommand(const CCommand& args)
{
	// Zero, or text that is no number, turns it off again.
	g_bSloppy = atoi(args.Arg(1)) != 0;
}

ConCommand g_Kick("ssim_kick", KickCommand);
ConCommand g_Chat("ssim_chat", ChatCommand);
ConCommand g_Trace("ssim_trace", TraceCommand);
ConCommand g_Query("ssim_query", QueryCommand);
ConCommand g_Sloppy("ssim_sloppy", SloppyCommand);
ConCommand g_Hide("ssim_hide", HideCommand);
// Takes no arguments: it ends every ssim_hide at once.
ConCommand g_Show("ssim_show", [](const CCommand&) { RemoveHooks(); });

class CBlindListener : public IGameEventListener2
{
public:
	// An event without a userid prints -1.
	void FireGameEvent(IGameEvent* event) override { Msg("[ssim] %s %d\n", event->GetName(), event->GetInt("userid", -1)); }
};
CBlindListener g_Blind;

// ConVar_Register passes the commands and the variable through here. Under Metamod:Source they go
// to the host with the plugin as owner, otherwise straight to the engine's cvar interface.
class CAccessor : public IConCommandBaseAccessor
{
public:
	bool RegisterConCommandBase(ConCommandBase* command) override
	{
		if (g_bMetamod)
			return g_pSmm->RegisterConCommandBase(m_pPlugin, command);
		g_pCVar->RegisterConCommand(command);
		return true;
	}
	// Set by the Metamod:Source load before Start, and needed again in Stop to name the same
	// owner.
	SourceMM::ISmmPlugin* m_pPlugin = nullptr;
};
CAccessor g_Accessor;

// Both loads fetch the same interfaces, each through its own lookup.
template <typename Lookup>
bool FetchInterfaces(Lookup engine, Lookup game)
{
	g_pEngine = static_cast<IVEngineServer*>(engine(INTERFACEVERSION_VENGINESERVER));
	g_pCVar = static_cast<ICvar*>(engine(CVAR_INTERFACE_VERSION));
	g_pTrace = static_cast<IEngineTrace*>(engine(INTERFACEVERSION_ENGINETRACE_SERVER));
	g_pHelpers = static_cast<IServerPluginHelpers*>(engine(INTERFACEVERSION_ISERVERPLUGINHELPERS));
	g_pEvents = static_cast<IGameEventManager2*>(engine(INTERFACEVERSION_GAMEEVENTSMANAGER2));
	g_pClients = static_cast<IServerGameClients*>(game(INTERFACEVERSION_SERVERGAMECLIENTS));
	g_pPlayers = static_cast<IPlayerInfoManager*>(game(INTERFACEVERSION_PLAYERINFOMANAGER));
	// One missing interface fails the whole load, which then returns before Start.
	return g_pEngine && g_pCVar && g_pTrace && g_pHelpers && g_pEvents && g_pClients && g_pPlayers;
}

// Needs the interfaces, g_bMetamod and, under Metamod:Source, the accessor's plugin to be set,
// because registration uses them at once.
void Start()
{
	ConVar_Register(0, &g_Accessor);
	g_pEvents->AddListener(&g_Blind, "player_blind", true);
}

void Stop()
{
	if (g_bSloppy)
		return;
	g_pEvents->RemoveListener(&g_Blind);
	// Must come before the SourceHook instance is destroyed below, as removing a hook goes through
	// g_pSH.
	RemoveHooks();
	if (g_bMetamod)
	{
		// The host's commands are taken back one by one, and this path returns before
		// ConVar_Unregister. A command or variable added to the plugin must be added to this list
		// too.
		ConCommandBase* commands[] = { &g_Kick, &g_Chat, &g_Trace, &g_Query, &g_Sloppy, &g_Hide, &g_Show, &g_Version };
		for (ConCommandBase* command : commands)
			g_pSmm->UnregisterConCommandBase(g_Accessor.m_pPlugin, command);
		return;
	}
	if (g_pOwnSH)
	{
		// The object was built by placement new in calloc memory, so it takes an explicit
		// destructor call and free, not delete.
		g_pOwnSH->~CSourceHookImpl();
		free(g_pOwnSH);
	}
	g_pOwnSH = nullptr;
	g_pSH = nullptr;
	ConVar_Unregister();
}

CreateInterfaceFn g_pfnEngine = nullptr;
CreateInterfaceFn g_pfnGame = nullptr;

class CServerPlugin : public IServerPluginCallbacks
{
public:
	bool Load(CreateInterfaceFn engine, CreateInterfaceFn game) override
	{
		// Kept in globals because the lambdas below may capture nothing: only then do they convert
		// to plain function pointers.
		g_pfnEngine = engine;
		g_pfnGame = game;
		auto fromEngine = [](const char* name) { return g_pfnEngine(name, nullptr); };
		auto fromGame = [](const char* name) { return g_pfnGame(name, nullptr); };
		// The two lambdas have different types, so Lookup cannot be deduced and the pointer type
		// is spelled out.
		if (!FetchInterfaces<void* (*)(const char*)>(fromEngine, fromGame))
		{
			Msg("[ssim] missing interface\n");
			return false;
		}
		// Reset before Start, since the accessor reads it while registering.
		g_bMetamod = false;
		g_iId = 0;
		void* memory = calloc(1, sizeof(SourceHook::CSourceHookImpl));
		g_pOwnSH = memory ? new (memory) SourceHook::CSourceHookImpl() : nullptr;
		g_pSH = g_pOwnSH;
		Start();
		Msg("[ssim] loaded by the engine\n");
		return true;
	}
	void Unload() override
	{
		Stop();
		Msg("[ssim] unloaded\n");
	}
	void Pause() override { Msg("[ssim] paused\n"); }
	void UnPause() override { Msg("[ssim] unpaused\n"); }
	const char* GetPluginDescription() override { return "ssim test plugin"; }
	void LevelInit(const char* mapName) override { Msg("[ssim] level %s\n", mapName); }
	void ServerActivate(edict_t*, int count, int clientMax) override { Msg("[ssim] activate %d\n", clientMax); }
	void GameFrame(bool) override {}
	void LevelShutdown() override { Msg("[ssim] level shutdown\n"); }
	void ClientActive(edict_t*) override {}
	void ClientDisconnect(edict_t* edict) override { Msg("[ssim] disconnect %d\n", g_pEngine->IndexOfEdict(edict)); }
	void ClientPutInServer(edict_t* edict, const char* name) override
	{
		// A player without info prints -1 for both flags, which sets it apart from a plain 0.
		IPlayerInfo* info = g_pPlayers->GetPlayerInfo(edict);
		Msg("[ssim] put in %d %s fake=%d hltv=%d\n", g_pEngine->IndexOfEdict(edict), name,
			info ? info->IsFakeClient() : -1, info ? info->IsHLTV() : -1);
	}
	void SetCommandClient(int) override {}
	void ClientSettingsChanged(edict_t*) override {}
	PLUGIN_RESULT ClientConnect(bool* allow, edict_t*, const char* name, const char*, char* reject, int length) override
	{
		// A client with exactly this name is turned away, which lets a test see a refusal and its
		// text; any other name passes.
		if (strcmp(name, "refused") == 0)
		{
			*allow = false;
			snprintf(reject, length, "no entry");
			return PLUGIN_STOP;
		}
		return PLUGIN_CONTINUE;
	}
	PLUGIN_RESULT ClientCommand(edict_t* edict, const CCommand& args) override
	{
		Msg("[ssim] command %d %s\n", g_pEngine->IndexOfEdict(edict), args.GetCommandString());
		// The command is printed first, so one that is stopped here still shows on the console.
		return strcmp(args.Arg(0), "ssim_stop") == 0 ? PLUGIN_STOP : PLUGIN_CONTINUE;
	}
	PLUGIN_RESULT NetworkIDValidated(const char*, const char*) override { return PLUGIN_CONTINUE; }
	void OnQueryCvarValueFinished(QueryCvarCookie_t cookie, edict_t* edict, EQueryCvarValueStatus status,
		const char* name, const char* value) override
	{
		Msg("[ssim] answer %d %d %s=%s status %d\n", cookie, g_pEngine->IndexOfEdict(edict), name, value, status);
	}
};
CServerPlugin g_ServerPlugin;

class CMetamodListener : public SourceMM::IMetamodListener
{
public:
	void OnVSPListening(IServerPluginCallbacks* callbacks) override
	{
		Msg("[ssim] listening %d\n", callbacks != nullptr);
	}
};
CMetamodListener g_Listener;

class CMetamodPlugin : public SourceMM::ISmmPlugin
{
public:
	bool Load(SourceMM::PluginId id, SourceMM::ISmmAPI* ismm, char* error, size_t maxlen, bool late) override
	{
		// Set first, as the lookups below and the accessor reach the host through it.
		g_pSmm = ismm;
		g_iId = id;
		g_Accessor.m_pPlugin = this;
		auto fromEngine = [](const char* name) { return g_pSmm->VInterfaceMatch(g_pSmm->GetEngineFactory(), name, -1); };
		auto fromGame = [](const char* name) { return g_pSmm->VInterfaceMatch(g_pSmm->GetServerFactory(), name, 0); };
		if (!FetchInterfaces<void* (*)(const char*)>(fromEngine, fromGame))
		{
			if (error && maxlen)
				ismm->Format(error, maxlen, "Could not find interface: %s", "one of nine");
			// Nothing has been registered at this point, so there is nothing to undo.
			return false;
		}
		g_bMetamod = true;
		g_pSH = static_cast<SourceHook::ISourceHook*>(ismm->MetaFactory(MMIFACE_SOURCEHOOK, nullptr, nullptr));
		Start();
		// Only when the host has no server-plugin interface yet. The listener is added before the
		// request, so that it is there when OnVSPListening is called.
		if (!ismm->GetVSPInfo(nullptr))
		{
			ismm->AddListener(this, &g_Listener);
			ismm->EnableVSPListener();
		}
		ismm->LogMsg(this, "loaded id %d late %d framecount %d", id, late, ismm->GetCGlobals()->framecount);
		return true;
	}
	bool Unload(char*, size_t) override
	{
		// The unload reports success even when g_bSloppy made Stop return early.
		Stop();
		Msg("[ssim] unloaded\n");
		return true;
	}
	bool Pause(char*, size_t) override { return true; }
	bool Unpause(char*, size_t) override { return true; }
	const char* GetAuthor() override { return "Vorlin tests"; }
	const char* GetName() override { return "ssim"; }
	const char* GetDescription() override { return "ssim test plugin"; }
	const char* GetURL() override { return ""; }
	const char* GetLicense() override { return "Public"; }
	const char* GetVersion() override { return "1.0"; }
	const char* GetDate() override { return "today"; }
	const char* GetLogTag() override { return "SSIM"; }
};
CMetamodPlugin g_MetamodPlugin;
} // namespace

EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CServerPlugin, IServerPluginCallbacks, INTERFACEVERSION_ISERVERPLUGINCALLBACKS, g_ServerPlugin);
using SourceMM::ISmmPlugin;
// One library exports both interfaces and each loader asks for its own by name. Both plugin
// objects share the globals above, so only one may be loaded at a time.
EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CMetamodPlugin, ISmmPlugin, METAMOD_PLAPI_NAME, g_MetamodPlugin);
