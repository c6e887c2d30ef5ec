#ifndef VRL_SOURCESIM_H
#define VRL_SOURCESIM_H

// A Source dedicated server in miniature, for tests: the engine loads the
// stand-in game library and a plugin as a server would (the engine's own
// server-plugin loader, or a Metamod:Source host stand-in), drives both
// frame by frame and records what reached the game and every fault the
// plugin caused. Deterministic: nothing waits, every loop is bounded.
//
// One simulator is active at a time (the engine factory is a plain
// function); Load makes it the active one, the destructor ends that.
//
// Start: the game's DLLInit, the server plugins of addons/*.vdf (and a
// configured server plugin), the game's GameInit, then a configured
// Metamod:Source plugin.
//
// Order of the engine's calls at each moment (server plugins are the
// loader's plugins, the Metamod:Source host's listening object among them):
//   map start     game LevelInit, plugins LevelInit, game ServerActivate,
//                 plugins ServerActivate
//   frame         command buffer, due cvar answers, the time step, plugins
//                 GameFrame, game GameFrame, every client's update
//   connect       plugins ClientConnect, game ClientConnect
//   enter         game ClientPutInServer, plugins ClientPutInServer, game
//                 ClientActive, plugins ClientActive
//   command       plugins ClientCommand (PLUGIN_STOP ends it), game ClientCommand
//   disconnect    plugins ClientDisconnect, game ClientDisconnect, entity freed

#include "SrcGameControl.h"
#include "SimWorld.h"
#include "source_api.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

enum SrcLoader
{
	SRC_LOADER_NONE,  // no plugin at Load
	SRC_LOADER_VSP,   // the engine's server-plugin loader ("plugin_load")
	SRC_LOADER_MMS,   // the Metamod:Source host stand-in ("meta load")
};

struct SrcSimConfig
{
	std::string strGameLibrary;      // the stand-in game library
	std::string strPlugin;           // loaded by eLoader at Load
	SrcLoader eLoader = SRC_LOADER_NONE;
	int iMaxClients = 32;
	float flFrameTime = 0.015f;      // seconds added to the server time each frame
	float flMapStartTime = 1.0f;     // server time at each map start
	int iCvarAnswerDelay = 1;        // frames until a client answers a query (at least 1)
	// Interface names the factories do not answer, and extra names they
	// answer with the object of another (e.g. "VEngineServer022" ->
	// "VEngineServer021").
	std::set<std::string> HiddenInterfaces;
	std::map<std::string, std::string> InterfaceAliases;
	bool bHostListening = false;     // the host listens as a server plugin before any plugin loads
	SrcGameSetup Game = { true, true, true };
	bool bCaptureStdout = true;      // the process's stdout is part of the console
	bool bEchoStdout = true;         // and still reaches the real stdout as well
	bool bUpdateBots = false;        // fake clients get updates too
	// A server tree as an admin lays it out: bin/ with the engine's
	// libraries, the game folder beside it. When set, the server runs in
	// it (its working folder, "-game <folder>" on tier0's command line) and
	// loads the server plugins its game folder's addons/*.vdf name. Empty
	// with SRC_LOADER_MMS: the tree VRL_METAMOD_ROOT names, if any, whose
	// Metamod:Source then serves "meta load" in place of the stand-in.
	std::string strServerRoot;
	std::string strGameFolder = "cstrike";
};

// What kind of client connects.
struct SrcClientDesc
{
	std::string strName = "player";
	std::string strAuthId;           // empty: STEAM_0:0:<1000 + slot>; bots "BOT", relays "HLTV"
	bool bFake = false;              // a bot (no net channel, no account id, no queries)
	bool bHLTV = false;              // a relay
	float flLatency = 0.05f;         // seconds, outgoing
	int iSlot = 0;                   // 0: the lowest free
	bool bEnter = true;              // put in server at once
};

struct SrcFactoryQuery
{
	bool bEngine;                    // else the game factory
	std::string strName;
	bool bAnswered;
};

struct SrcUserMessage
{
	int iFrame;
	int iType;
	bool bReliable;
	std::vector<int> Recipients;     // entity indices
	std::vector<unsigned char> Data;
	int iBits;
	bool bOverflowed;
};

// User message 3 as a client shows it.
struct SrcChatLine
{
	int iFrame;
	std::vector<int> Recipients;
	int iSender;                     // the first byte
	std::string strText;             // the text as sent
	std::string strRendered;         // the text as shown; a looked-up "#key" as "<loc:#key>"
};

struct SrcCvarQuery
{
	int iFrame;
	int iSlot;
	int iCookie;
	std::string strName;
};

struct SrcCvarAnswer
{
	int iFrame;
	int iSlot;
	int iCookie;
	std::string strName;
	std::string strValue;
	EQueryCvarValueStatus eStatus;
};

struct SrcExecutedCommand
{
	enum Source { CONSOLE, BUFFER };
	enum Kind { BUILTIN, COMMAND, CVAR, UNKNOWN };
	int iFrame;
	Source eSource;
	Kind eKind;
	std::string strLine;
	std::vector<std::string> Words;
};

struct SrcKick
{
	int iFrame;
	int iSlot;
	int iUserId;
	std::string strName;
	std::string strReason;
};

struct SrcClientPrint
{
	int iFrame;
	int iSlot;
	std::string strText;
};

struct SrcPackRecord
{
	int iFrame;
	int iViewer;
	std::vector<int> SentPlayers;
	std::vector<int> WithheldPlayers;
};

struct SrcTraceRecord
{
	int iFrame;
	Vector vecStart;
	Vector vecEnd;
	unsigned int uMask;
	int iTraceType;
	int iFilterCalls;
	int iHitEntity;                  // entity index, -1 for none
	float flFraction;
};

class CSrcSimEngine;
class CSrcSimNetChannel;
class CSrcSimCvar;
class CSrcSimTrace;
class CSrcSimHelpers;
class CSrcSimEvents;
class CSrcSmmHost;
class CSrcSimFileSystem;
class CSrcSimModelInfo;

class CSourceSim
{
public:
	CSourceSim();
	~CSourceSim();
	CSourceSim(const CSourceSim&) = delete;
	CSourceSim& operator=(const CSourceSim&) = delete;

	// Opens the game library, DLLInit and GameInit, then loads the
	// configured plugin with its loader. False with GetError() when the game
	// or the plugin does not load.
	bool Load(const SrcSimConfig& config);
	// Every plugin unloaded, clients dropped, the game shut down and closed.
	void Unload();
	bool IsLoaded() const { return m_pGame != nullptr; }
	const std::string& GetError() const { return m_strError; }
	const SrcSimConfig& GetConfig() const { return m_Config; }

	// Plugins. The server-plugin loader: dlopen, "ISERVERPLUGINCALLBACKS002"
	// from CreateInterface, Load with the factories; false when any step
	// fails (the library is closed again). Unload calls Unload, then
	// dlclose. Indices as "plugin_print" shows them.
	bool LoadServerPlugin(const std::string& path);
	bool UnloadServerPlugin(int index);
	int ServerPluginCount() const;
	// The index of the server plugin loaded from path; -1 when none.
	int ServerPluginIndex(const std::string& path) const;
	// The Metamod:Source host: "ISmmPlugin" from CreateInterface, API
	// version 14..15, Load(id, api, error, maxlen, late). Returns the plugin
	// id, 0 on failure (the host's error text in GetError()).
	int LoadMetamodPlugin(const std::string& path);
	bool UnloadMetamodPlugin(int id);
	bool PauseMetamodPlugin(int id, bool pause);
	// True while a Metamod:Source of the server tree serves "meta": the
	// Metamod calls above then go through its console command.
	bool RealMetamod() const;
	// The game folder, absolute; the working folder without a server tree.
	std::string GameFolder() const;
	// The host's server-plugin object; null while it does not listen.
	IServerPluginCallbacks* HostVsp() const;
	SourceMM::ISmmAPI* MetamodApi() const;
	int HostListenerCount() const;

	// Map start, as the class comment orders it; the world is cleared and
	// "worldspawn" is made as entity 0; clients still connected enter again.
	bool StartMap(const char* mapName);
	void EndMap();
	bool IsMapRunning() const { return m_bMapRunning; }
	void RunFrame();
	void RunFrames(int count);
	int GetFrame() const { return m_iFrame; }
	CGlobalVars* Globals() { return &m_Globals; }
	float GetTime() const { return m_Globals.curtime; }

	// Clients. Returns the slot, 0 when full or refused.
	int ConnectClient(const SrcClientDesc& desc);
	int ConnectClient(const char* name);
	int ConnectBot(const char* name);
	bool EnterClient(int slot);
	bool DisconnectClient(int slot);
	bool IsConnected(int slot) const;
	bool IsInGame(int slot) const;
	int GetUserId(int slot) const;
	int FindSlotByUserId(int userId) const;
	edict_t* EdictOf(int index) const;
	CBaseEntity* EntityOf(int index) const;
	// A client's command line, split as the engine does; or given words.
	void ClientCommand(int slot, const char* line);
	void ClientCommandWords(int slot, const std::vector<std::string>& words);
	void SetLatency(int slot, float seconds);

	// Players' state in the game.
	bool SetOrigin(int slot, float x, float y, float z);
	bool SetVelocity(int slot, float x, float y, float z);
	bool SetEyeOffset(int slot, float x, float y, float z);
	bool SetBox(int slot, const Vector& mins, const Vector& maxs);
	bool SetTeam(int slot, int team);
	bool SetHealth(int slot, int health);
	bool SetSolidType(int slot, int solid);
	bool SetObserver(int slot, int mode, int target);
	// The game fires "player_blind" for the slot with these properties.
	bool Flash(int slot, float duration, float maxAlpha);
	void GameHides(int viewer, int entity, bool hide);

	// Client variables, answered on a later frame: a value (status 0), or
	// none (1), a command of that name (2), protected (3).
	void SetClientCvar(int slot, const char* name, const char* value);
	void SetClientCvarStatus(int slot, const char* name, EQueryCvarValueStatus status);
	void RemoveClientCvar(int slot, const char* name);
	void SetDefaultClientCvar(const char* name, const char* value);
	// A raw answer the client sends without being asked, on the next frame.
	void InjectCvarAnswer(int slot, int cookie, const char* name, const char* value);
	const std::vector<SrcCvarQuery>& CvarQueries() const { return m_CvarQueries; }
	// Queries asked of bots, which the engine drops.
	int FakeClientQueries() const { return m_iFakeClientQueries; }
	const std::vector<SrcCvarAnswer>& CvarAnswers() const { return m_CvarAnswers; }

	// Server console: typed text runs now, with the engine's splitting
	// (";" outside quotes and line ends separate commands). ServerCommand
	// lines wait in the buffer until the next frame.
	void ServerConsole(const char* text);
	void AppendCommand(const char* text);
	void ExecuteCommandBuffer();
	const std::string& CommandBuffer() const { return m_strCommandBuffer; }
	const std::vector<SrcExecutedCommand>& ExecutedCommands() const { return m_Executed; }
	const std::vector<SrcKick>& Kicks() const { return m_Kicks; }
	const std::vector<std::string>& Bans() const { return m_Bans; }
	// The console's registry: a command or variable by name (null when
	// none or when its owner is gone), the names in registration order.
	ConCommandBase* FindCommand(const char* name) const;
	ConVar* FindVar(const char* name) const;
	std::vector<std::string> RegisteredNames() const;
	void SetCvar(const char* name, const char* value);
	const char* GetCvar(const char* name) const;

	// The box world: world boxes belong to entity 0; an entity box makes a
	// game entity of that class with a box of its own.
	int AddWorldBox(const Vector& absMins, const Vector& absMaxs);
	int AddEntityBox(const char* className, const Vector& absMins, const Vector& absMaxs);
	void SetEntityClassName(int index, const char* className);
	CSimWorld& World() { return m_World; }

	// Recordings. The console holds the engine's own lines, tier0's output
	// of every module and what the process wrote to stdout.
	void ServerConsolePrint(const char* text);
	const std::string& ConsoleText() const;
	bool ConsoleContains(const char* text) const;
	int CountConsole(const char* text) const;
	const std::vector<std::string>& LogLines() const { return m_LogLines; }
	const std::vector<SrcClientPrint>& ClientPrints() const { return m_ClientPrints; }
	const std::vector<SrcUserMessage>& UserMessages() const { return m_Messages; }
	const std::vector<SrcChatLine>& ChatLines() const { return m_ChatLines; }
	const std::vector<SrcPackRecord>& PackRecords() const { return m_Packs; }
	std::vector<int> LastSentPlayers(int viewer) const;
	bool WasSentLastFrame(int viewer, int target) const;
	const std::vector<SrcTraceRecord>& Traces() const { return m_Traces; }
	const std::vector<SrcFactoryQuery>& FactoryQueries() const { return m_FactoryQueries; }
	std::vector<SrcGameCall> GameCalls() const;
	int GameCallCount(int kind, int edict = -2) const;
	void ClearGameCalls();
	long long SetTransmitCount() const;
	// Engine faults the plugin caused. Tests expect none.
	const std::vector<std::string>& Errors() const { return m_Errors; }
	void ClearRecords();

	// The engine's own objects, as a plugin gets them.
	IVEngineServer* Engine() const;
	ICvar* Cvar() const;
	IEngineTrace* EngineTrace() const;
	IServerPluginHelpers* PluginHelpers() const;
	IGameEventManager2* GameEvents() const;
	IServerGameDLL* GameDLL() const { return m_pGame; }
	IServerGameClients* GameClients() const { return m_pClients; }
	IServerGameEnts* GameEnts() const { return m_pEnts; }
	IPlayerInfoManager* PlayerInfoManager() const { return m_pPlayerInfo; }
	static void* EngineFactory(const char* name, int* code);
	static void* GameFactory(const char* name, int* code);
	// What the game library itself is given: every engine interface.
	static void* GameEngineFactory(const char* name, int* code);

private:
	friend class CSrcSimEngine;
	friend class CSrcSimCvar;
	friend class CSrcSimTrace;
	friend class CSrcSimHelpers;
	friend class CSrcSimEvents;
	friend class CSrcSmmHost;

	struct Client
	{
		bool bConnected = false;
		bool bInGame = false;
		int iUserId = -1;
		SrcClientDesc Desc;
		CSteamID SteamId = { 0 };
		std::map<std::string, std::string> Cvars;
		std::map<std::string, EQueryCvarValueStatus> Statuses;
		std::unique_ptr<CSrcSimNetChannel> pNetChannel;
		int iBox = SIM_NO_BOX;        // the player's body in the world
	};

	struct PendingAnswer
	{
		int iDueFrame;
		int iSlot;
		int iUserId;
		int iCookie;
		std::string strName;
		bool bRaw = false;            // sent as it is, with strValue, unasked
		std::string strValue;
	};

	struct PluginEntry
	{
		std::string strPath;
		void* pLibrary;               // null for the host's own object
		IServerPluginCallbacks* pCallbacks;
		bool bPaused;
	};

	struct Range
	{
		uintptr_t uStart;
		uintptr_t uEnd;
	};

	void Reset();
	void Error(const std::string& text);
	void Print(const std::string& text);
	void CollectStdout() const;
	void* Query(bool engine, const char* name, int* code);
	void* AnswerEngine(const char* name);

	// Libraries and faults.
	void* OpenLibrary(const std::string& path, std::string* error);
	void CloseLibrary(void* library, const std::string& what);
	bool InFreed(const void* address) const;
	bool SlotInFreed(const void* object, int slot) const;
	// False (and a fault) when object's vtable slot leads into an unloaded library.
	bool CallOk(const void* object, int slot, const char* what);
	void ScanForLeftHooks(const std::string& what);
	void CheckUnloaded(void* library, const std::string& what);
	void ScanVTables(const std::function<bool(const void*)>& inPlugin, const std::string& fault);

	Client* ClientAt(int slot);
	const Client* ClientAt(int slot) const;
	int IndexOf(const edict_t* edict) const;
	void ActivateClient(int slot);
	void DropClient(int slot, bool notify);
	void DeliverAnswers();
	void SendClientUpdates();
	void SyncPlayerBox(int slot);
	void RunClientCommand(int slot, const CCommand& args);
	void ExecuteLine(const std::string& line, SrcExecutedCommand::Source source);
	bool RunBuiltin(const CCommand& args);
	void Kick(const CCommand& args);
	void EnableHostListening();
	bool EnterServerTree();
	void LeaveServerTree();
	void LoadVdfPlugins();
	int RealMetaLoad(const std::string& path);
	bool RealMetaUnload(int id);
	bool RealMetaPause(int id, bool pause);
	// Libraries others open and close (a host's plugins, its core): one
	// that went is checked as one the simulator closed.
	void WatchLibraries();
	void EndLevelForPlugins();

	// Every server plugin's callback, in load order, skipping paused ones.
	template <typename Fn>
	void ForEachPlugin(Fn fn);

	SrcSimConfig m_Config;
	std::string m_strError;
	void* m_pGameLibrary;
	CreateInterfaceFn m_pfnGameFactory;
	ISrcGameControl* m_pControl;
	IServerGameDLL* m_pGame;
	IServerGameClients* m_pClients;
	IServerGameEnts* m_pEnts;
	IPlayerInfoManager* m_pPlayerInfo;

	std::unique_ptr<CSrcSimEngine> m_pEngineServer;
	std::unique_ptr<CSrcSimCvar> m_pCvar;
	std::unique_ptr<CSrcSimTrace> m_pTrace;
	std::unique_ptr<CSrcSimHelpers> m_pHelpers;
	std::unique_ptr<CSrcSimEvents> m_pEvents;
	std::unique_ptr<CSrcSmmHost> m_pHost;
	std::unique_ptr<CSrcSimFileSystem> m_pFileSystem;
	std::unique_ptr<CSrcSimModelInfo> m_pModelInfo;
	std::vector<std::unique_ptr<ConVar>> m_EngineVars;

	CGlobalVars m_Globals;
	std::vector<edict_t> m_Edicts;
	std::vector<Client> m_Clients;   // by slot; element 0 unused
	std::vector<PluginEntry> m_Plugins;
	std::vector<Range> m_FreedRanges;
	std::map<void*, int> m_OpenCounts; // the simulator's handles of each open library
	std::set<void*> m_ForeignHeld;     // libraries another held when the simulator opened them
	struct Watched
	{
		std::string strName;
		std::vector<Range> Ranges;
	};
	std::map<uintptr_t, Watched> m_Watched; // every loaded library by its base, at the last look
	std::string m_strSavedFolder;    // the working folder before the server tree
	bool m_bMetamodTree = false;     // the tree is VRL_METAMOD_ROOT's: its Metamod:Source must answer
	CSimWorld m_World;
	std::string m_strMapName;
	bool m_bMapRunning;
	int m_iFrame;
	int m_iNextUserId;
	int m_iNextCookie;
	int m_iNextEdict;                // the first free non-player edict
	double m_dTime;

	std::string m_strCommandBuffer;
	std::map<std::string, std::string> m_DefaultClientCvars;
	std::vector<PendingAnswer> m_PendingAnswers;
	std::unique_ptr<CCheckTransmitInfo> m_pTransmitInfo;
	std::unique_ptr<CTransmitEdicts> m_pTransmitBits;

	// The stdout capture: the original stdout and the file it goes to.
	int m_iSavedStdout;
	int m_iCaptureFd;
	mutable long m_lCaptured;

	mutable std::string m_strConsole;
	std::vector<std::string> m_LogLines;
	std::vector<SrcClientPrint> m_ClientPrints;
	std::vector<SrcUserMessage> m_Messages;
	std::vector<SrcChatLine> m_ChatLines;
	std::vector<SrcPackRecord> m_Packs;
	std::vector<SrcTraceRecord> m_Traces;
	std::vector<SrcFactoryQuery> m_FactoryQueries;
	std::vector<SrcCvarQuery> m_CvarQueries;
	int m_iFakeClientQueries = 0;
	std::vector<SrcCvarAnswer> m_CvarAnswers;
	std::vector<SrcExecutedCommand> m_Executed;
	std::vector<SrcKick> m_Kicks;
	std::vector<std::string> m_Bans;
	std::vector<std::string> m_Errors;
};

#endif
