#ifndef VRL_SRC_CSERVERPLUGIN_H
#define VRL_SRC_CSERVERPLUGIN_H

// The Source binding's one object: the engine services for the core, the
// Metamod:Source plugin, the accessor that registers the library's console
// commands and variable, the Metamod:Source listener and the game-event
// listener. The engine's own server-plugin loader reaches it through
// m_VSPCallback.

#include "CPendingQueries.h"
#include "CVSPCallback.h"
#include "Command.h"
#include "Convar.h"
#include "IServerPlugin.h"
#include "source_api.h"


class CBaseEntity;

class CServerPlugin : public IServerPlugin,
					  public SourceMM::ISmmPlugin,
					  public IConCommandBaseAccessor,
					  public SourceMM::IMetamodListener,
					  public IGameEventListener2
{
public:
	enum
	{
		MAX_COMMANDS = 9, // the core registers exactly nine
	};

	// IServerPlugin
	VRL_SERVER_PLUGIN_OVERRIDES

	// IGameEventListener2: the "player_blind" watch.
	void FireGameEvent(IGameEvent* event) override;
	// IConCommandBaseAccessor
	bool RegisterConCommandBase(ConCommandBase* command) override;
	// Runs one server console line; the line end is added here.
	VRL_PRINTF(2, 3) virtual void ServerCommand(const char* fmt, ...);

	// ISmmPlugin
	bool Load(SourceMM::PluginId id, SourceMM::ISmmAPI* ismm, char* error, size_t maxlen, bool late) override;
	bool Unload(char* error, size_t maxlen) override;
	void AllPluginsLoaded() override;
	bool Pause(char* error, size_t maxlen) override;
	bool Unpause(char* error, size_t maxlen) override;
	const char* GetLicense() override;
	const char* GetVersion() override;
	const char* GetDate() override;
	const char* GetLogTag() override;
	const char* GetAuthor() override;
	const char* GetDescription() override;
	const char* GetName() override;
	const char* GetURL() override;
	// IMetamodListener
	void OnVSPListening(IServerPluginCallbacks* callbacks) override;

	virtual ~CServerPlugin();

	// The hooks of Metamod:Source mode, and the one of server-plugin mode.
	void LoadHooks();
	void UnloadHooks();
	void LoadHook_PutIn();
	void UnLoadHook_PutIn();
	// A pause of either entry: nothing of the library acts until the
	// unpause, which takes the server's clients as they are then.
	void OnPause();
	void OnUnpause();
	// Everything else the engine or the host keeps of the library: the
	// per-entity and per-command hooks, the commands, the listener and the
	// version variable. Run by both unloads.
	void WithdrawAll();
	void RegisterVersionVar();
	void AddBlindListener();

	// Hook handlers.
	static void hooked_ClientPutInServer(edict_t* edict, const char* name);
	static void hooked_ClientCommand(edict_t* edict, const CCommand& args);
	static void hooked_ClientDisconnect(edict_t* edict);
	static void hooked_GameFrame(bool simulating);
	static void hooked_ServerActivate(edict_t* list, int count, int maxClients);
	static void hooked_SetTransmit(CCheckTransmitInfo* info, bool always);
	static void hooked_OnQueryCvarValueFinished(QueryCvarCookie_t cookie, edict_t* edict,
		EQueryCvarValueStatus status, const char* name, const char* value);
	// The words of the command being run, kept in m_pBuf with their text.
	static void KeepArgs(const CCommand& args);

	// The event operations both entries share.
	static void CheckCommand(edict_t* edict, const CCommand& args);
	static bool OnClientCommand(edict_t* edict, const CCommand& args);
	static void OnCvarAnswer(QueryCvarCookie_t cookie, edict_t* edict, EQueryCvarValueStatus status,
		const char* name, const char* value);
	static void OnClientDisconnect(edict_t* edict);
	static void OnGameFrame();
	static void OnServerActivate();

	CGlobalVars* m_pGlobals;
	ConCommand* m_pCommands[MAX_COMMANDS];
	SourceMM::ISmmAPI* m_pSmmAPI;
	int m_iCommandCount;
	int m_iFlashDurationOffset;
	int m_iFlashMaxAlphaOffset;
	CVSPCallback m_VSPCallback;
	bool m_bMetamod;
	// Both loaders share every global, so a load through one is refused
	// while the other holds the library: m_bMetamod for Metamod:Source, this
	// for the engine's server-plugin loader.
	bool m_bServerPluginLoaded;
	// The queries sent and not answered yet, by the engine's cookie.
	CPendingQueries m_Queries;

	static CCommand m_pBuf;
	static bool m_bHooksLoaded;
	// Paused through either entry: what still reaches the library (the
	// event listener, the commands) changes nothing of the core's view.
	static bool m_bPaused;

private:
	void WithdrawCommands();
	void HookEntity(int slot, CBaseEntity* entity);
	bool HooksEntity(int slot, CBaseEntity* entity) const;
	void UnhookEntities();
	// The record and the SetTransmit hook of a client the game has put in.
	void TakePlayer(edict_t* edict);
	void TakeClients();
};

extern CServerPlugin g_CServerPlugin;

// Why a load is refused while either entry holds the library.
#define VRL_OTHER_LOADER_TEXT "Vorlin is already loaded through the other loader"

// The version variable, registered by either load.
extern ConVar g_VersionVar;

#endif
