/*
 * Runs a game library and plugins inside a simulated Source server in one process. Load opens the
 * game, gives it the simulator's engine objects through a factory and loads the plugins; StartMap
 * brings up a map; RunFrame then runs commands, due cvar answers, the plugins' and the game's
 * frames and the update for each viewer. A client has the same number in m_Clients and m_Edicts,
 * and SyncPlayerBox keeps its box in m_World in step with its entity. What happens is gathered in
 * record vectors until ClearRecords empties them.
 */
#include "SourceSim.h"

#include "Dbg.h"
#include "SrcSimFileSystem.h"
#include "SrcSimParts.h"
#include "SrcSmmHost.h"

#include <dlfcn.h>
#include <iterator>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace
{
// The simulator that SimSpew and the static factories work for, as these plain functions carry no
// object. Load sets it; Unload clears it only when it still points to the one unloading, so an
// older simulator does not take it from a newer one.
CSourceSim* g_pActive = nullptr;

// Edict 0 is the world, 1 to iMaxClients are the players, and AddEntityBox uses the rest. Made-up
// Steam accounts count from the base, so slot 3 gets 1003.
enum
{
	SIM_EDICTS = 1024,
	SIM_FIRST_STEAM_ACCOUNT = 1000,
};

// Tier0's output of every module goes to the active simulator's console.
SpewRetval_t SimSpew(SpewType_t type, const char* message)
{
	if (g_pActive)
		g_pActive->ServerConsolePrint(message);
	return SPEW_CONTINUE;
}
} // namespace

CSourceSim::CSourceSim()
	: m_pGameLibrary(nullptr), m_pfnGameFactory(nullptr), m_pControl(nullptr), m_pGame(nullptr),
	  m_pClients(nullptr), m_pEnts(nullptr), m_pPlayerInfo(nullptr), m_bMapRunning(false), m_iFrame(0),
	  m_iNextUserId(1), m_iNextCookie(1), m_iNextEdict(0), m_dTime(0.0), m_iSavedStdout(-1), m_iCaptureFd(-1),
	  m_lCaptured(0)
{
	memset(&m_Globals, 0, sizeof(m_Globals));
}

CSourceSim::~CSourceSim()
{
	Unload();
}

void CSourceSim::Reset()
{
	m_strError.clear();
	m_Globals = CGlobalVars();
	// Addresses into this table go to the game and the plugins, so it may be reassigned only while
	// nothing is loaded; Load calls Unload first.
	m_Edicts.assign(SIM_EDICTS, edict_t());
	for (edict_t& edict : m_Edicts)
		edict.m_fStateFlags = FL_EDICT_FREE;
	m_Clients.clear();
	m_Plugins.clear();
	m_FreedRanges.clear();
	m_OpenCounts.clear();
	m_ForeignHeld.clear();
	m_World.Clear();
	m_strMapName.clear();
	m_bMapRunning = false;
	m_iFrame = 0;
	m_iNextUserId = 1;
	m_iNextCookie = 1;
	m_dTime = 0.0;
	m_strCommandBuffer.clear();
	m_DefaultClientCvars.clear();
	m_PendingAnswers.clear();
	m_strConsole.clear();
	ClearRecords();
	m_Errors.clear();
}

// Leaves the console text and m_Errors, which go on growing, so a reader can remember how far it
// got in either and take only what is new.
void CSourceSim::ClearRecords()
{
	CollectStdout();
	m_LogLines.clear();
	m_ClientPrints.clear();
	m_Messages.clear();
	m_ChatLines.clear();
	m_Packs.clear();
	m_Traces.clear();
	m_FactoryQueries.clear();
	m_CvarQueries.clear();
	m_iFakeClientQueries = 0;
	m_CvarAnswers.clear();
	m_Executed.clear();
	m_Kicks.clear();
	m_Bans.clear();
	if (m_pControl)
		m_pControl->ClearCalls();
}

// Keeps each text once, so a fault that comes back every frame makes one entry.
void CSourceSim::Error(const std::string& text)
{
	for (const std::string& error : m_Errors)
		if (error == text)
			return;
	m_Errors.push_back(text);
}

void CSourceSim::Print(const std::string& text)
{
	// Takes in earlier stdout output first, so the console keeps the order in which things were
	// printed.
	CollectStdout();
	m_strConsole += text;
}

void CSourceSim::ServerConsolePrint(const char* text)
{
	Print(text ? text : "");
}

// Whatever the process wrote to stdout since the last look joins the
// console, and goes on to the real stdout as well.
void CSourceSim::CollectStdout() const
{
	if (m_iCaptureFd < 0)
		return;
	fflush(stdout);
	// The capture descriptor shares its file offset with stdout. The seek leaves it at the end,
	// where the next write belongs, and pread takes its own position from m_lCaptured without
	// moving it.
	off_t end = lseek(m_iCaptureFd, 0, SEEK_END);
	while (m_lCaptured < end)
	{
		char chunk[4096];
		// Reads at most one chunk at a time: 10000 new bytes come as 4096, 4096 and 1808.
		size_t want = static_cast<size_t>(end - m_lCaptured) < sizeof(chunk) ? static_cast<size_t>(end - m_lCaptured) : sizeof(chunk);
		ssize_t got = pread(m_iCaptureFd, chunk, want, m_lCaptured);
		// m_lCaptured has not moved past the unread part, so the next call tries it again.
		if (got <= 0)
			break;
		m_strConsole.append(chunk, static_cast<size_t>(got));
		if (m_Config.bEchoStdout && m_iSavedStdout >= 0 && write(m_iSavedStdout, chunk, static_cast<size_t>(got)) < 0)
		{
			// the real stdout is gone; the console keeps the text
		}
		m_lCaptured += got;
	}
}

// False leaves the reason in m_strError, which Unload does not touch, so it can be set before the
// clean-up. Failures up to the Metamod check leave nothing loaded; a plugin that fails to load
// leaves the game itself up, and only the result tells.
bool CSourceSim::Load(const SrcSimConfig& config)
{
	Unload();
	Reset();
	m_Config = config;
	if (m_Config.iCvarAnswerDelay < 1)
		m_Config.iCvarAnswerDelay = 1;
	// At most 511 clients are allowed, which leaves the 512 edicts from 512 to 1023 for other
	// entities.
	if (m_Config.iMaxClients < 1 || m_Config.iMaxClients >= SIM_EDICTS / 2)
	{
		m_strError = "bad client maximum";
		return false;
	}
	// Must be set before the game starts, because DLLInit gets GameEngineFactory, which answers
	// null without an active simulator.
	g_pActive = this;
	if (m_Config.bCaptureStdout)
	{
		char path[] = "/tmp/vrl_srcsim_XXXXXX";
		// Text buffered until now belongs to the real stdout; unflushed, it would end up in the
		// capture file.
		fflush(stdout);
		m_iCaptureFd = mkstemp(path);
		if (m_iCaptureFd >= 0)
		{
			// The file has no name from here on but lives until its descriptors close, so nothing
			// stays behind in /tmp even after a crash.
			unlink(path);
			m_iSavedStdout = dup(STDOUT_FILENO);
			dup2(m_iCaptureFd, STDOUT_FILENO);
			m_lCaptured = 0;
		}
	}
	SpewOutputFunc(SimSpew);

	// These have to exist before DLLInit, since AnswerEngine hands out plain pointers to them.
	// Unload destroys only m_pHost; the others stay until the next Load replaces them.
	m_pEngineServer.reset(new CSrcSimEngine(this));
	m_pCvar.reset(new CSrcSimCvar(this));
	m_pTrace.reset(new CSrcSimTrace(this));
	m_pHelpers.reset(new CSrcSimHelpers(this));
	m_pEvents.reset(new CSrcSimEvents(this));
	m_pHost.reset(new CSrcSmmHost(this));
	m_pFileSystem.reset(new CSrcSimFileSystem(this));
	m_pModelInfo.reset(new CSrcSimModelInfo());
	if (!EnterServerTree())
	{
		Unload();
		return false;
	}
	// Entry 0 stays unused, so that a slot is also its edict's index.
	m_Clients.resize(m_Config.iMaxClients + 1);
	m_iNextEdict = m_Config.iMaxClients + 1;
	// FCVAR_UNREGISTERED keeps the ConVar constructor from registering the variable itself;
	// AddEngineVar enters it below.
	m_EngineVars.clear();
	m_EngineVars.emplace_back(new ConVar("rcon_password", "", FCVAR_UNREGISTERED | FCVAR_PROTECTED));
	m_EngineVars.emplace_back(new ConVar("hostname", "Vorlin test server", FCVAR_UNREGISTERED));
	m_EngineVars.emplace_back(new ConVar("sv_cheats", "0", FCVAR_UNREGISTERED | FCVAR_NOTIFY | FCVAR_REPLICATED));
	for (const std::unique_ptr<ConVar>& var : m_EngineVars)
		m_pCvar->AddEngineVar(var.get());

	m_Globals.maxClients = m_Config.iMaxClients;
	m_Globals.maxEntities = SIM_EDICTS;
	m_Globals.interval_per_tick = m_Config.flFrameTime;
	m_Globals.frametime = m_Config.flFrameTime;
	m_Globals.network_protocol = 15;

	std::string error;
	m_pGameLibrary = OpenLibrary(m_Config.strGameLibrary, &error);
	if (!m_pGameLibrary)
	{
		m_strError = "game library: " + error;
		Unload();
		return false;
	}
	m_pfnGameFactory = reinterpret_cast<CreateInterfaceFn>(dlsym(m_pGameLibrary, "CreateInterface"));
	if (!m_pfnGameFactory)
	{
		m_strError = "game library without CreateInterface";
		Unload();
		return false;
	}
	// CreateInterface returns a void pointer, so the version string is all that ties each cast to
	// its type.
	m_pControl = static_cast<ISrcGameControl*>(m_pfnGameFactory(VRL_SRC_GAME_CONTROL, nullptr));
	m_pGame = static_cast<IServerGameDLL*>(m_pfnGameFactory(INTERFACEVERSION_SERVERGAMEDLL, nullptr));
	m_pClients = static_cast<IServerGameClients*>(m_pfnGameFactory(INTERFACEVERSION_SERVERGAMECLIENTS, nullptr));
	m_pEnts = static_cast<IServerGameEnts*>(m_pfnGameFactory(INTERFACEVERSION_SERVERGAMEENTS, nullptr));
	m_pPlayerInfo = static_cast<IPlayerInfoManager*>(m_pfnGameFactory(INTERFACEVERSION_PLAYERINFOMANAGER, nullptr));
	if (!m_pControl || !m_pGame || !m_pClients || !m_pEnts || !m_pPlayerInfo)
	{
		m_strError = "the game library lacks an interface";
		Unload();
		return false;
	}
	m_pControl->Setup(m_Config.Game);
	m_pControl->ClearCalls();
	m_pEnts->SetDebugEdictBase(&m_Edicts[0]);
	// The game gets the engine's own interfaces, whatever plugins are offered.
	if (!m_pGame->DLLInit(GameEngineFactory, GameEngineFactory, GameEngineFactory, &m_Globals))
	{
		m_strError = "the game did not start";
		Unload();
		return false;
	}
	// The server plugins load between the game's two starts.
	LoadVdfPlugins();
	if (m_Config.bHostListening)
		EnableHostListening();
	bool loaded = true;
	if (m_Config.eLoader == SRC_LOADER_VSP)
		loaded = LoadServerPlugin(m_Config.strPlugin);
	if (!CallOk(m_pGame, 1, "the game's GameInit") || !m_pGame->GameInit())
	{
		m_strError = "the game did not start";
		Unload();
		return false;
	}
	WatchLibraries();
	// Tests under the real host never fall back to the stand-in.
	if (m_bMetamodTree && !RealMetamod())
	{
		m_strError = "no Metamod:Source answers in the server tree " + m_Config.strServerRoot;
		Unload();
		return false;
	}
	// A Metamod plugin loads only after GameInit, unlike a server plugin, which is loaded before
	// it.
	if (m_Config.eLoader == SRC_LOADER_MMS)
		loaded = LoadMetamodPlugin(m_Config.strPlugin) != 0;
	CollectStdout();
	if (!loaded && m_strError.empty())
		m_strError = "the plugin did not load";
	return loaded;
}

// Takes things down against the order of Load: plugins, clients, map, entities, then the game and
// its library. The entities and interfaces run code from that library, so dlclose has to come
// after the last call into them.
void CSourceSim::Unload()
{
	if (m_pGame)
	{
		m_pHost->UnloadAll();
		while (!m_Plugins.empty())
		{
			// Works from the back, so the index given is always that of the last entry.
			// UnloadServerPlugin has to remove its entry, or the loop would not end.
			if (m_Plugins.back().pLibrary)
				UnloadServerPlugin(static_cast<int>(m_Plugins.size()) - 1);
			else
				m_Plugins.pop_back();
		}
		// m_Plugins is empty by now, so the notices DropClient sends to server plugins reach none,
		// and the game still gets its own.
		for (int slot = 1; slot < static_cast<int>(m_Clients.size()); slot++)
			if (m_Clients[slot].bConnected)
				DropClient(slot, true);
		if (m_bMapRunning)
			EndMap();
		for (edict_t& edict : m_Edicts)
			if (edict.m_pUnk)
				m_pControl->FreeEntity(&edict);
		WatchLibraries();
		m_pGame->GameShutdown();
		m_pGame->DLLShutdown();
	}
	if (m_pGameLibrary)
		dlclose(m_pGameLibrary);
	m_pGameLibrary = nullptr;
	m_pfnGameFactory = nullptr;
	m_pControl = nullptr;
	m_pGame = nullptr;
	m_pClients = nullptr;
	m_pEnts = nullptr;
	m_pPlayerInfo = nullptr;
	// The cvar list was given plain pointers to the engine variables, so it is cleared before
	// m_EngineVars destroys them.
	if (m_pCvar)
		m_pCvar->Clear();
	m_pHost.reset();
	m_EngineVars.clear();
	m_Watched.clear();
	LeaveServerTree();
	if (m_iCaptureFd >= 0)
	{
		// Order matters: the last output is collected and flushed while stdout still leads to the
		// capture file, then dup2 restores the real one, and only then are both descriptors
		// closed.
		CollectStdout();
		fflush(stdout);
		dup2(m_iSavedStdout, STDOUT_FILENO);
		close(m_iSavedStdout);
		close(m_iCaptureFd);
		m_iSavedStdout = -1;
		m_iCaptureFd = -1;
	}
	if (g_pActive == this)
	{
		SpewOutputFunc(nullptr);
		g_pActive = nullptr;
	}
}

// Factories.

void* CSourceSim::EngineFactory(const char* name, int* code)
{
	return g_pActive ? g_pActive->Query(true, name, code) : nullptr;
}

void* CSourceSim::GameEngineFactory(const char* name, int* code)
{
	// Goes past Query on purpose of its caller: the hidden and renamed interfaces of the
	// configuration do not affect the game, and its questions are not recorded.
	void* object = g_pActive && name ? g_pActive->AnswerEngine(name) : nullptr;
	if (code)
		*code = object ? IFACE_OK : IFACE_FAILED;
	return object;
}

void* CSourceSim::GameFactory(const char* name, int* code)
{
	return g_pActive ? g_pActive->Query(false, name, code) : nullptr;
}

// Answers a factory question as the configuration wants it. Hiding is tested on the name asked,
// before any alias, so an alias can still lead to an interface whose own name is hidden. The
// record keeps the asked name and whether an object was found; a null name is recorded as empty.
void* CSourceSim::Query(bool engine, const char* name, int* code)
{
	std::string asked = name ? name : "";
	void* object = nullptr;
	if (!m_Config.HiddenInterfaces.count(asked))
	{
		auto alias = m_Config.InterfaceAliases.find(asked);
		const std::string& real = alias != m_Config.InterfaceAliases.end() ? alias->second : asked;
		if (engine)
			object = AnswerEngine(real.c_str());
		else if (m_pfnGameFactory)
			object = m_pfnGameFactory(real.c_str(), nullptr);
	}
	m_FactoryQueries.push_back(SrcFactoryQuery{engine, asked, object != nullptr});
	if (code)
		*code = object ? IFACE_OK : IFACE_FAILED;
	return object;
}

void* CSourceSim::AnswerEngine(const char* name)
{
	// The cast to the interface comes before the conversion to void*, because the caller casts
	// back to that very type, and the address of a derived object can differ from that of its
	// base.
	if (strcmp(name, INTERFACEVERSION_VENGINESERVER) == 0)
		return static_cast<IVEngineServer*>(m_pEngineServer.get());
	if (strcmp(name, CVAR_INTERFACE_VERSION) == 0)
		return static_cast<ICvar*>(m_pCvar.get());
	if (strcmp(name, INTERFACEVERSION_ENGINETRACE_SERVER) == 0)
		return static_cast<IEngineTrace*>(m_pTrace.get());
	if (strcmp(name, INTERFACEVERSION_ISERVERPLUGINHELPERS) == 0)
		return static_cast<IServerPluginHelpers*>(m_pHelpers.get());
	if (strcmp(name, INTERFACEVERSION_GAMEEVENTSMANAGER2) == 0)
		return static_cast<IGameEventManager2*>(m_pEvents.get());
	if (strcmp(name, FILESYSTEM_INTERFACE_VERSION) == 0)
		return static_cast<IFileSystem*>(m_pFileSystem.get());
	if (strcmp(name, VMODELINFO_SERVER_INTERFACE_VERSION) == 0)
		return m_pModelInfo.get();
	return nullptr;
}

IVEngineServer* CSourceSim::Engine() const { return m_pEngineServer.get(); }
ICvar* CSourceSim::Cvar() const { return m_pCvar.get(); }
IEngineTrace* CSourceSim::EngineTrace() const { return m_pTrace.get(); }
IServerPluginHelpers* CSourceSim::PluginHelpers() const { return m_pHelpers.get(); }
IGameEventManager2* CSourceSim::GameEvents() const { return m_pEvents.get(); }

// Maps and frames.

template <typename Fn>
void CSourceSim::ForEachPlugin(Fn fn)
{
	// The list is copied first, so a callback that loads or unloads a plugin does not upset the
	// loop. Paused plugins are left out.
	std::vector<IServerPluginCallbacks*> callbacks;
	for (const PluginEntry& entry : m_Plugins)
		if (!entry.bPaused)
			callbacks.push_back(entry.pCallbacks);
	for (IServerPluginCallbacks* callback : callbacks)
		fn(callback);
}

// Clients stay connected across maps: their entities are kept and those marked bEnter are put in
// the game again at the end. Boxes and other entities are dropped, so they have to be added anew
// after each call.
bool CSourceSim::StartMap(const char* mapName)
{
	if (!IsLoaded())
		return false;
	if (m_bMapRunning)
		EndMap();
	for (int index = m_Config.iMaxClients + 1; index < SIM_EDICTS; index++)
	{
		if (m_Edicts[index].m_pUnk)
			m_pControl->FreeEntity(&m_Edicts[index]);
		m_Edicts[index].m_fStateFlags = FL_EDICT_FREE;
	}
	m_iNextEdict = m_Config.iMaxClients + 1;
	m_World.Clear();
	// m_World.Clear has made the old box numbers meaningless; SyncPlayerBox creates a new box for
	// a client without one.
	for (Client& client : m_Clients)
		client.iBox = SIM_NO_BOX;
	m_strMapName = mapName ? mapName : "";
	// The global only points into m_strMapName, so that string must not change while the map runs.
	m_Globals.mapname.pszValue = m_strMapName.c_str();
	m_dTime = m_Config.flMapStartTime;
	m_Globals.curtime = static_cast<float>(m_dTime);
	m_Edicts[0].m_fStateFlags = 0;
	m_pControl->CreateEntity(&m_Edicts[0], "worldspawn");

	// When CallOk refuses, only the game's own call is skipped; the host and the plugins still
	// hear of the map.
	if (CallOk(m_pGame, 2, "the game's LevelInit"))
		m_pGame->LevelInit(m_strMapName.c_str(), "", "", "", false, false);
	m_pHost->OnLevelInit(m_strMapName.c_str());
	ForEachPlugin([&](IServerPluginCallbacks* plugin) { plugin->LevelInit(m_strMapName.c_str()); });
	m_bMapRunning = true;
	// Counts the world as well: 32 clients make 33 edicts.
	int count = m_Config.iMaxClients + 1;
	if (CallOk(m_pGame, 3, "the game's ServerActivate"))
		m_pGame->ServerActivate(&m_Edicts[0], count, m_Config.iMaxClients);
	ForEachPlugin([&](IServerPluginCallbacks* plugin) { plugin->ServerActivate(&m_Edicts[0], count, m_Config.iMaxClients); });
	for (int slot = 1; slot < static_cast<int>(m_Clients.size()); slot++)
		if (m_Clients[slot].bConnected && m_Clients[slot].Desc.bEnter)
			ActivateClient(slot);
	CollectStdout();
	return true;
}

void CSourceSim::EndMap()
{
	if (!m_bMapRunning)
		return;
	ForEachPlugin([](IServerPluginCallbacks* plugin) { plugin->LevelShutdown(); });
	if (CallOk(m_pGame, 6, "the game's LevelShutdown"))
		m_pGame->LevelShutdown();
	m_pHost->OnLevelShutdown();
	// Only bInGame falls. The clients remain connected, and the next StartMap enters them again.
	for (Client& client : m_Clients)
		client.bInGame = false;
	m_bMapRunning = false;
}

void CSourceSim::RunFrame()
{
	if (!IsLoaded())
		return;
	// Counted up before the answers are delivered, so one injected after frame 10 is due in frame
	// 11 and goes out in that very frame.
	m_iFrame++;
	WatchLibraries();
	if (m_pHost->TakePendingListen())
		EnableHostListening();
	ExecuteCommandBuffer();
	m_pCvar->CheckObjects();
	DeliverAnswers();
	m_Globals.framecount++;
	m_Globals.tickcount++;
	// Time adds up in a double and is narrowed afterwards, so the rounding of many small float
	// steps does not pile up in curtime.
	m_dTime += m_Config.flFrameTime;
	m_Globals.curtime = static_cast<float>(m_dTime);
	m_Globals.realtime += m_Config.flFrameTime;
	m_Globals.absoluteframetime = m_Config.flFrameTime;
	if (m_bMapRunning)
	{
		// Plugins run before the game, and the updates come last, so they are decided on the state
		// this frame has produced.
		ForEachPlugin([](IServerPluginCallbacks* plugin) { plugin->GameFrame(true); });
		if (CallOk(m_pGame, 4, "the game's GameFrame"))
			m_pGame->GameFrame(true);
		SendClientUpdates();
	}
	CollectStdout();
}

void CSourceSim::RunFrames(int count)
{
	for (int i = 0; i < count; i++)
		RunFrame();
}

// Each client's update: the game decides per player entity through its
// CheckTransmit, which calls each entity's SetTransmit.
void CSourceSim::SendClientUpdates()
{
	std::vector<unsigned short> players;
	for (int slot = 1; slot < static_cast<int>(m_Clients.size()); slot++)
		if (m_Clients[slot].bInGame && m_Edicts[slot].m_pUnk)
			players.push_back(static_cast<unsigned short>(slot));
	if (players.empty())
		return;
	if (!CallOk(m_pEnts, 7, "the game's CheckTransmit"))
		return;
	// If the entities' SetTransmit entry points into a plugin already freed, CheckTransmit would
	// jump there. The updates are skipped and the fault is recorded instead.
	void* const* entityTable = m_pControl->GetEntityVTable();
	if (entityTable && (InFreed(entityTable[SRC_ENT_SLOT_SETTRANSMIT])))
	{
		Error("call through a freed plugin: an entity's SetTransmit");
		return;
	}
	if (!m_pTransmitInfo)
	{
		m_pTransmitInfo.reset(new CCheckTransmitInfo());
		m_pTransmitBits.reset(new CTransmitEdicts());
	}
	for (int viewer = 1; viewer < static_cast<int>(m_Clients.size()); viewer++)
	{
		const Client& client = m_Clients[viewer];
		// Real clients and HLTV relays get an update; plain bots get one only with bUpdateBots.
		if (!client.bInGame || (client.Desc.bFake && !client.Desc.bHLTV && !m_Config.bUpdateBots))
			continue;
		// Both are reused for every viewer, and without clearing, the bits set for the previous
		// one would count as sent to this one.
		memset(m_pTransmitInfo.get(), 0, sizeof(CCheckTransmitInfo));
		memset(m_pTransmitBits.get(), 0, sizeof(CTransmitEdicts));
		m_pTransmitInfo->m_pClientEnt = &m_Edicts[viewer];
		m_pTransmitInfo->m_pTransmitEdict = m_pTransmitBits.get();
		m_pEnts->CheckTransmit(m_pTransmitInfo.get(), players.data(), static_cast<int>(players.size()));
		SrcPackRecord pack;
		pack.iFrame = m_iFrame;
		pack.iViewer = viewer;
		// CheckTransmit marks what it sends in the bit set. Each player goes into one of the two
		// lists, the viewer's own slot included.
		for (unsigned short index : players)
		{
			if (m_pTransmitBits->IsSet(index))
				pack.SentPlayers.push_back(index);
			else
				pack.WithheldPlayers.push_back(index);
		}
		m_Packs.push_back(pack);
	}
}

// Searches from the newest record back, so the answer may come from an earlier frame. It is empty
// when the viewer has no update since the last ClearRecords.
std::vector<int> CSourceSim::LastSentPlayers(int viewer) const
{
	for (auto it = m_Packs.rbegin(); it != m_Packs.rend(); ++it)
		if (it->iViewer == viewer)
			return it->SentPlayers;
	return std::vector<int>();
}

bool CSourceSim::WasSentLastFrame(int viewer, int target) const
{
	for (auto it = m_Packs.rbegin(); it != m_Packs.rend(); ++it)
	{
		// Records are added in frame order, so the first one from another frame ends the search;
		// older updates do not count here, unlike in LastSentPlayers.
		if (it->iFrame != m_iFrame)
			break;
		if (it->iViewer != viewer)
			continue;
		for (int sent : it->SentPlayers)
			if (sent == target)
				return true;
		return false;
	}
	return false;
}

// Clients.

CSourceSim::Client* CSourceSim::ClientAt(int slot)
{
	// Slot 0 is the world's and gives null like one out of range, so callers need no bounds check
	// of their own.
	return slot >= 1 && slot < static_cast<int>(m_Clients.size()) ? &m_Clients[slot] : nullptr;
}

const CSourceSim::Client* CSourceSim::ClientAt(int slot) const
{
	return slot >= 1 && slot < static_cast<int>(m_Clients.size()) ? &m_Clients[slot] : nullptr;
}

int CSourceSim::IndexOf(const edict_t* edict) const
{
	if (!edict || m_Edicts.empty() || edict < &m_Edicts[0] || edict >= &m_Edicts[0] + m_Edicts.size())
		return -1;
	return static_cast<int>(edict - &m_Edicts[0]);
}

edict_t* CSourceSim::EdictOf(int index) const
{
	if (index < 0 || index >= static_cast<int>(m_Edicts.size()))
		return nullptr;
	return const_cast<edict_t*>(&m_Edicts[index]);
}

CBaseEntity* CSourceSim::EntityOf(int index) const
{
	edict_t* edict = EdictOf(index);
	return edict && edict->m_pUnk && m_pEnts ? m_pEnts->EdictToBaseEntity(edict) : nullptr;
}

int CSourceSim::ConnectClient(const char* name)
{
	SrcClientDesc desc;
	desc.strName = name ? name : "";
	return ConnectClient(desc);
}

int CSourceSim::ConnectBot(const char* name)
{
	SrcClientDesc desc;
	desc.strName = name ? name : "";
	desc.bFake = true;
	return ConnectClient(desc);
}

// Returns the slot, or 0 when nothing is loaded, the slot is taken or out of range, no slot is
// free, or a plugin or the game refuses. A desc.iSlot of 0 asks for the first free slot.
int CSourceSim::ConnectClient(const SrcClientDesc& desc)
{
	if (!IsLoaded())
		return 0;
	int slot = desc.iSlot;
	if (slot == 0)
	{
		for (int i = 1; i < static_cast<int>(m_Clients.size()) && slot == 0; i++)
			if (!m_Clients[i].bConnected)
				slot = i;
	}
	Client* client = ClientAt(slot);
	if (!client || client->bConnected)
		return 0;
	*client = Client();
	client->bConnected = true;
	// Numbers are not reused until the next Load, so an id kept from an earlier player does not
	// match whoever takes the slot later.
	client->iUserId = m_iNextUserId++;
	client->Desc = desc;
	client->Desc.iSlot = slot;
	if (client->Desc.strAuthId.empty())
	{
		if (desc.bHLTV)
			client->Desc.strAuthId = "HLTV";
		else if (desc.bFake)
			client->Desc.strAuthId = "BOT";
		else
			client->Desc.strAuthId = "STEAM_0:0:" + std::to_string(SIM_FIRST_STEAM_ACCOUNT + slot);
	}
	// Twice the account number matches the STEAM_0:0:N text made above: slot 3 has account 1003
	// and adds 2006. It follows the slot even when desc brings its own strAuthId.
	if (!desc.bFake && !desc.bHLTV)
		client->SteamId.m_unAll64Bits = 76561197960265728ull + 2ull * (SIM_FIRST_STEAM_ACCOUNT + slot);
	if (!desc.bFake)
		client->pNetChannel.reset(new CSrcSimNetChannel(desc.flLatency));
	// Defaults are copied once, so a later SetDefaultClientCvar does not reach this client. The
	// name is set afterwards and wins over a default called "name".
	for (const auto& cvar : m_DefaultClientCvars)
		client->Cvars[cvar.first] = cvar.second;
	client->Cvars["name"] = desc.strName;
	edict_t* edict = &m_Edicts[slot];
	edict->m_fStateFlags = 0;
	m_pControl->SetPlayerKind(edict, desc.bFake, desc.bHLTV);

	bool allow = true;
	char reject[128] = "";
	// The first refusal decides: the plugins after it and the game are not asked.
	ForEachPlugin([&](IServerPluginCallbacks* plugin) {
		if (allow)
			plugin->ClientConnect(&allow, edict, client->Desc.strName.c_str(), "127.0.0.1:27005", reject, sizeof(reject));
	});
	if (allow && CallOk(m_pClients, 1, "the game's ClientConnect"))
		allow = m_pClients->ClientConnect(edict, client->Desc.strName.c_str(), "127.0.0.1:27005", reject, sizeof(reject));
	if (!allow)
	{
		// Printed before the client is reset, since the name comes from its description.
		Print(std::string("Client \"") + client->Desc.strName + "\" refused: " + reject + "\n");
		*client = Client();
		edict->m_fStateFlags = FL_EDICT_FREE;
		return 0;
	}
	if (desc.bEnter && m_bMapRunning)
		ActivateClient(slot);
	CollectStdout();
	return slot;
}

bool CSourceSim::EnterClient(int slot)
{
	Client* client = ClientAt(slot);
	if (!client || !client->bConnected || client->bInGame || !m_bMapRunning)
		return false;
	// Remembered, so that later maps enter the client without another call.
	client->Desc.bEnter = true;
	ActivateClient(slot);
	return true;
}

// The game goes first, so that plugins find the player already set up. bInGame has to be true
// before SyncPlayerBox, which otherwise returns without making a box.
void CSourceSim::ActivateClient(int slot)
{
	Client& client = m_Clients[slot];
	edict_t* edict = &m_Edicts[slot];
	const char* name = client.Desc.strName.c_str();
	if (CallOk(m_pClients, 4, "the game's ClientPutInServer"))
		m_pClients->ClientPutInServer(edict, name);
	client.bInGame = true;
	SyncPlayerBox(slot);
	ForEachPlugin([&](IServerPluginCallbacks* plugin) { plugin->ClientPutInServer(edict, name); });
	if (CallOk(m_pClients, 2, "the game's ClientActive"))
		m_pClients->ClientActive(edict, false);
	ForEachPlugin([&](IServerPluginCallbacks* plugin) { plugin->ClientActive(edict); });
	if (!client.Desc.bFake)
		ForEachPlugin([&](IServerPluginCallbacks* plugin) {
			plugin->NetworkIDValidated(name, client.Desc.strAuthId.c_str());
		});
}

bool CSourceSim::DisconnectClient(int slot)
{
	Client* client = ClientAt(slot);
	if (!client || !client->bConnected)
		return false;
	DropClient(slot, true);
	CollectStdout();
	return true;
}

// The callbacks run while the entity and the client still exist. The box number is read before the
// client is reset, as it is kept nowhere else, and pending answers go too, so a later client on
// the slot does not inherit them.
void CSourceSim::DropClient(int slot, bool notify)
{
	edict_t* edict = &m_Edicts[slot];
	if (notify)
	{
		ForEachPlugin([&](IServerPluginCallbacks* plugin) { plugin->ClientDisconnect(edict); });
		if (CallOk(m_pClients, 3, "the game's ClientDisconnect"))
			m_pClients->ClientDisconnect(edict);
	}
	if (edict->m_pUnk)
		m_pControl->FreeEntity(edict);
	edict->m_fStateFlags = FL_EDICT_FREE;
	int box = m_Clients[slot].iBox;
	if (box != SIM_NO_BOX)
		m_World.RemoveBox(box);
	m_Clients[slot] = Client();
	EraseIf(m_PendingAnswers, [&](const PendingAnswer& answer) { return answer.iSlot == slot; });
}

bool CSourceSim::IsConnected(int slot) const
{
	const Client* client = ClientAt(slot);
	return client && client->bConnected;
}

bool CSourceSim::IsInGame(int slot) const
{
	const Client* client = ClientAt(slot);
	return client && client->bInGame;
}

// No client gives -1, while FindSlotByUserId answers 0, which is no player's slot.
int CSourceSim::GetUserId(int slot) const
{
	const Client* client = ClientAt(slot);
	return client && client->bConnected ? client->iUserId : -1;
}

int CSourceSim::FindSlotByUserId(int userId) const
{
	for (int slot = 1; slot < static_cast<int>(m_Clients.size()); slot++)
		if (m_Clients[slot].bConnected && m_Clients[slot].iUserId == userId)
			return slot;
	return 0;
}

void CSourceSim::SetLatency(int slot, float seconds)
{
	Client* client = ClientAt(slot);
	if (client)
	{
		client->Desc.flLatency = seconds;
		// Bots have no net channel; for them only the description changes.
		if (client->pNetChannel)
			client->pNetChannel->m_flLatency = seconds;
	}
}

void CSourceSim::ClientCommand(int slot, const char* line)
{
	CCommand args;
	if (!args.Tokenize(line) || args.ArgC() == 0)
		return;
	RunClientCommand(slot, args);
}

// Skips Tokenize, so a word with blanks or quotes arrives exactly as given, where ClientCommand
// would split the line.
void CSourceSim::ClientCommandWords(int slot, const std::vector<std::string>& words)
{
	std::vector<const char*> argv;
	for (const std::string& word : words)
		argv.push_back(word.c_str());
	CCommand args(static_cast<int>(argv.size()), argv.data());
	if (args.ArgC() == 0)
		return;
	RunClientCommand(slot, args);
}

// The client must be connected but need not be in the game. A plugin that returns PLUGIN_STOP
// keeps the command from the plugins after it and from the game.
void CSourceSim::RunClientCommand(int slot, const CCommand& args)
{
	Client* client = ClientAt(slot);
	if (!client || !client->bConnected)
		return;
	edict_t* edict = &m_Edicts[slot];
	bool stopped = false;
	ForEachPlugin([&](IServerPluginCallbacks* plugin) {
		if (!stopped && plugin->ClientCommand(edict, args) == PLUGIN_STOP)
			stopped = true;
	});
	if (!stopped && CallOk(m_pClients, 5, "the game's ClientCommand"))
		m_pClients->ClientCommand(edict, args);
	CollectStdout();
}

// Players' state.

void CSourceSim::SyncPlayerBox(int slot)
{
	// Brings the client's box in m_World to where its entity stands. It does nothing before the
	// client is in the game, so ActivateClient calls it once that is so.
	Client* client = ClientAt(slot);
	edict_t* edict = EdictOf(slot);
	if (!client || !edict || !edict->m_pUnk || !client->bInGame)
		return;
	IServerUnknown* unknown = edict->m_pUnk;
	ICollideable* collide = unknown->GetCollideable();
	const unsigned char* entity = reinterpret_cast<const unsigned char*>(unknown);
	Vector origin;
	// The origin is copied straight out of the entity's memory, so SRC_ENT_ORIGIN_OFFSET must
	// match the game library's layout.
	memcpy(&origin, entity + SRC_ENT_ORIGIN_OFFSET, sizeof(origin));
	const Vector& mins = collide->OBBMins();
	const Vector& maxs = collide->OBBMaxs();
	// The entity's bounds are relative to its origin: at z 100, bounds of 0 to 72 give 100 to 172.
	float absMins[3] = { origin.x + mins.x, origin.y + mins.y, origin.z + mins.z };
	float absMaxs[3] = { origin.x + maxs.x, origin.y + maxs.y, origin.z + maxs.z };
	if (client->iBox == SIM_NO_BOX || m_World.GetBox(client->iBox)->pOwner != unknown)
		client->iBox = m_World.AddBox(absMins, absMaxs, "player", true, unknown);
	else
		m_World.SetBox(client->iBox, absMins, absMaxs);
}

// The whole body of a player setter. The call's arguments use the edict declared here, so the name
// must stay. The result is false when the client is not in the game or the game refuses the
// change; otherwise the box is synced, as origin or bounds may have moved.
#define VRL_PLAYER_SET(call) \
	edict_t* edict = EdictOf(slot); \
	if (!IsInGame(slot) || !m_pControl->call) \
		return false; \
	SyncPlayerBox(slot); \
	return true

bool CSourceSim::SetOrigin(int slot, float x, float y, float z) { VRL_PLAYER_SET(SetOrigin(edict, Vector{x, y, z})); }
bool CSourceSim::SetVelocity(int slot, float x, float y, float z) { VRL_PLAYER_SET(SetVelocity(edict, Vector{x, y, z})); }
bool CSourceSim::SetEyeOffset(int slot, float x, float y, float z) { VRL_PLAYER_SET(SetEyeOffset(edict, Vector{x, y, z})); }
bool CSourceSim::SetBox(int slot, const Vector& mins, const Vector& maxs) { VRL_PLAYER_SET(SetBox(edict, mins, maxs)); }
bool CSourceSim::SetTeam(int slot, int team) { VRL_PLAYER_SET(SetTeam(edict, team)); }
bool CSourceSim::SetHealth(int slot, int health) { VRL_PLAYER_SET(SetHealth(edict, health)); }
bool CSourceSim::SetSolidType(int slot, int solid) { VRL_PLAYER_SET(SetSolidType(edict, solid)); }
bool CSourceSim::SetObserver(int slot, int mode, int target) { VRL_PLAYER_SET(SetObserver(edict, mode, target)); }

#undef VRL_PLAYER_SET

bool CSourceSim::Flash(int slot, float duration, float maxAlpha)
{
	if (!IsInGame(slot))
		return false;
	bool fired = m_pControl->Flash(EdictOf(slot), duration, maxAlpha);
	CollectStdout();
	return fired;
}

void CSourceSim::GameHides(int viewer, int entity, bool hide)
{
	if (m_pControl)
		m_pControl->Hide(viewer, entity, hide);
}

// Client variables.

void CSourceSim::SetClientCvar(int slot, const char* name, const char* value)
{
	Client* client = ClientAt(slot);
	if (client && name)
	{
		client->Cvars[name] = value ? value : "";
		// Without this, a status set earlier would go on hiding the new value in answers.
		client->Statuses.erase(name);
	}
}

void CSourceSim::SetClientCvarStatus(int slot, const char* name, EQueryCvarValueStatus status)
{
	Client* client = ClientAt(slot);
	// An explicit status outranks the stored value: unless it is ValueIntact, DeliverAnswers
	// leaves that value out.
	if (client && name)
		client->Statuses[name] = status;
}

void CSourceSim::RemoveClientCvar(int slot, const char* name)
{
	Client* client = ClientAt(slot);
	if (client && name)
	{
		// With both gone, the next query for this name is answered with CvarNotFound.
		client->Cvars.erase(name);
		client->Statuses.erase(name);
	}
}

void CSourceSim::SetDefaultClientCvar(const char* name, const char* value)
{
	if (name)
		m_DefaultClientCvars[name] = value ? value : "";
}

void CSourceSim::InjectCvarAnswer(int slot, int cookie, const char* name, const char* value)
{
	Client* client = ClientAt(slot);
	if (!client || !client->bConnected)
		return;
	// Marked raw, so the given value is delivered as it stands, without a look at the client's
	// variables, under any cookie the caller picks. The user id ties it to the player now on the
	// slot.
	m_PendingAnswers.push_back(
		PendingAnswer{ m_iFrame + 1, slot, client->iUserId, cookie, name ? name : "", true, value ? value : "" });
}

// Answers go to every server plugin listening, as the engine's do.
void CSourceSim::DeliverAnswers()
{
	auto isDue = [&](const PendingAnswer& answer) { return answer.iDueFrame <= m_iFrame; };
	// Due answers are taken out before any callback runs, because a callback may queue new ones or
	// drop a client, and both change m_PendingAnswers.
	std::vector<PendingAnswer> due;
	std::copy_if(m_PendingAnswers.begin(), m_PendingAnswers.end(), std::back_inserter(due), isDue);
	EraseIf(m_PendingAnswers, isDue);
	for (const PendingAnswer& answer : due)
	{
		Client* client = ClientAt(answer.iSlot);
		// DropClient cannot clear the copies in due, so a client dropped or replaced by a callback
		// in this loop is caught here by its user id.
		if (!client || !client->bConnected || client->iUserId != answer.iUserId)
			continue;
		EQueryCvarValueStatus status = eQueryCvarValueStatus_ValueIntact;
		std::string value = answer.strValue;
		if (!answer.bRaw)
		{
			// Looked up at delivery, so a change made after the question still shows. An explicit
			// status comes first, then CvarNotFound for an unknown name, else the value is sent.
			auto explicitStatus = client->Statuses.find(answer.strName);
			auto known = client->Cvars.find(answer.strName);
			if (explicitStatus != client->Statuses.end())
				status = explicitStatus->second;
			else if (known == client->Cvars.end())
				status = eQueryCvarValueStatus_CvarNotFound;
			if (status == eQueryCvarValueStatus_ValueIntact && known != client->Cvars.end())
				value = known->second;
		}
		m_CvarAnswers.push_back(SrcCvarAnswer{m_iFrame, answer.iSlot, answer.iCookie, answer.strName, value, status});
		edict_t* edict = &m_Edicts[answer.iSlot];
		ForEachPlugin([&](IServerPluginCallbacks* plugin) {
			plugin->OnQueryCvarValueFinished(answer.iCookie, edict, status, answer.strName.c_str(), value.c_str());
		});
	}
}

// The world.

int CSourceSim::AddWorldBox(const Vector& absMins, const Vector& absMaxs)
{
	// The world entity comes from StartMap, so before the first map there is no owner for a box.
	if (!m_Edicts[0].m_pUnk)
		return SIM_NO_BOX;
	return m_World.AddBox(&absMins.x, &absMaxs.x, "worldspawn", false, m_Edicts[0].m_pUnk);
}

// Gives the edict's index, or -1 when nothing is loaded or the table is full. Indices only go up
// until the next StartMap; with 32 clients the first is 33.
int CSourceSim::AddEntityBox(const char* className, const Vector& absMins, const Vector& absMaxs)
{
	if (!IsLoaded() || m_iNextEdict >= SIM_EDICTS)
		return -1;
	int index = m_iNextEdict++;
	edict_t* edict = &m_Edicts[index];
	edict->m_fStateFlags = 0;
	m_pControl->CreateEntity(edict, className);
	m_World.AddBox(&absMins.x, &absMaxs.x, className ? className : "", false, edict->m_pUnk);
	return index;
}

void CSourceSim::SetEntityClassName(int index, const char* className)
{
	edict_t* edict = EdictOf(index);
	if (edict && m_pControl)
		m_pControl->SetClassName(edict, className);
}

// Recordings.

const std::string& CSourceSim::ConsoleText() const
{
	CollectStdout();
	return m_strConsole;
}

bool CSourceSim::ConsoleContains(const char* text) const
{
	return text && ConsoleText().find(text) != std::string::npos;
}

int CSourceSim::CountConsole(const char* text) const
{
	// An empty text would match at every position, so it counts as none.
	if (!text || !*text)
		return 0;
	int count = 0;
	const std::string& console = ConsoleText();
	// Moves on by one character, so overlapping matches count: "aa" is found twice in "aaa".
	for (size_t at = console.find(text); at != std::string::npos; at = console.find(text, at + 1))
		count++;
	return count;
}

std::vector<SrcGameCall> CSourceSim::GameCalls() const
{
	// The calls are copied, so the result stays valid after ClearGameCalls.
	std::vector<SrcGameCall> calls;
	for (int i = 0; m_pControl && i < m_pControl->GetCallCount(); i++)
		calls.push_back(*m_pControl->GetCall(i));
	return calls;
}

int CSourceSim::GameCallCount(int kind, int edict) const
{
	int count = 0;
	for (int i = 0; m_pControl && i < m_pControl->GetCallCount(); i++)
	{
		const SrcGameCall* call = m_pControl->GetCall(i);
		// An edict of -2 stands for any; other values, -1 included, must match exactly.
		if (call->iKind == kind && (edict == -2 || call->iEdict == edict))
			count++;
	}
	return count;
}

void CSourceSim::ClearGameCalls()
{
	if (m_pControl)
		m_pControl->ClearCalls();
}

long long CSourceSim::SetTransmitCount() const
{
	return m_pControl ? m_pControl->GetSetTransmitCount() : 0;
}
