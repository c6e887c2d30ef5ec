/*
 * Declares abstract classes whose virtual functions stand in the order of the engine's own tables,
 * so that a pointer fetched by version string can be called directly. A call compiles to a table
 * index, which makes declaration order the contract: inserting, dropping or moving a function
 * redirects the calls after it. Control runs both ways: a plugin calls the engine, trace, cvar,
 * helper and event interfaces, and hands them filters, listeners and callbacks to call back. A
 * user message spans three steps, begin, write into the returned buffer and end, while a trace
 * fills a record the caller owns.
 */
#ifndef VRL_SRC_ENGINE_H
#define VRL_SRC_ENGINE_H

// The engine's interfaces as a server plugin fetches them by version. Slots
// that no code of this project calls are kept for their position only: each
// is a placeholder with the engine's name, "Slot_" in front.

#include "src_entity.h"

#include <stdarg.h>

// An incomplete type is enough for the pointer parameters and results below. Code that looks
// inside one, for instance to write fields into a bf_write, needs the full definition as well.
class ConCommandBase;
class ConCommand;
class ConVar;
class IConVar;
class CCommand;
class bf_write;
class KeyValues;
class IServerPluginCallbacks;

// Fills one table entry with an empty body. The placeholder has no parameters or result, so it
// cannot stand in for the engine's function: to use such a slot, replace its line, in place, with
// the real signature. Having a body, it also spares an implementing class from overriding it.
#define SRC_SLOT(name) \
	virtual void Slot_##name() {}

class IRecipientFilter
{
public:
	// The C++ ABI that GCC and Clang follow on Linux gives a virtual destructor two table entries,
	// so IsReliable is slot 2, not 1. Making this destructor non-virtual would shift the later
	// functions by two.
	virtual ~IRecipientFilter() {}
	virtual bool IsReliable() const = 0;
	virtual bool IsInitMessage() const = 0;
	// Bounds the slot argument of GetRecipientIndex: with a count of 3, the valid slots are 0, 1
	// and 2.
	virtual int GetRecipientCount() const = 0;
	virtual int GetRecipientIndex(int slot) const = 0; // an entity index
};

class INetChannelInfo
{
public:
	virtual const char* GetName() const = 0;
	virtual const char* GetAddress() const = 0;
	virtual float GetTime() const = 0;
	virtual float GetTimeConnected() const = 0;
	virtual int GetBufferSize() const = 0;
	virtual int GetDataRate() const = 0;
	virtual bool IsLoopback() const = 0;
	virtual bool IsTimingOut() const = 0;
	virtual bool IsPlayback() const = 0;
	// In the SDK flow is 0 for outgoing and 1 for incoming. Multiply by 1000 for a ping in
	// milliseconds: 0.045 becomes 45.
	virtual float GetLatency(int flow) const = 0; // seconds

protected:
	// Protected, so that deleting the engine's object through this pointer does not compile, and
	// non-virtual, so that it takes no table entry.
	~INetChannelInfo() {}
};

// "VEngineServer021": 111 slots, no destructor.
class IVEngineServer
{
public:
	SRC_SLOT(ChangeLevel)                 // 0
	SRC_SLOT(IsMapValid)
	SRC_SLOT(IsDedicatedServer)
	SRC_SLOT(IsInEditMode)
	SRC_SLOT(PrecacheModel)
	SRC_SLOT(PrecacheSentenceFile)
	SRC_SLOT(PrecacheDecal)
	SRC_SLOT(PrecacheGeneric)
	SRC_SLOT(IsModelPrecached)            // 8
	SRC_SLOT(IsDecalPrecached)
	SRC_SLOT(IsGenericPrecached)
	SRC_SLOT(GetClusterForOrigin)
	SRC_SLOT(GetPVSForCluster)
	SRC_SLOT(CheckOriginInPVS)
	SRC_SLOT(CheckBoxInPVS)
	virtual int GetPlayerUserId(const edict_t* edict) = 0;              // 15
	virtual const char* GetPlayerNetworkIDString(const edict_t* edict) = 0; // 16
	SRC_SLOT(GetEntityCount)
	virtual int IndexOfEdict(const edict_t* edict) = 0;                 // 18
	// The reverse of IndexOfEdict. Index 0 is the world and players start at 1, so a zero-based
	// client number needs one added before it is passed here.
	virtual edict_t* PEntityOfEntIndex(int index) = 0;                  // 19
	// Takes the player's entity index. A bot has no network connection and yields null, so test
	// the result before reading latency or address.
	virtual INetChannelInfo* GetPlayerNetInfo(int playerIndex) = 0;     // 20
	SRC_SLOT(CreateEdict)
	SRC_SLOT(RemoveEdict)
	SRC_SLOT(PvAllocEntPrivateData)
	SRC_SLOT(FreeEntPrivateData)          // 24
	SRC_SLOT(SaveAllocMemory)
	SRC_SLOT(SaveFreeMemory)
	SRC_SLOT(EmitAmbientSound)
	SRC_SLOT(FadeClientVolume)
	SRC_SLOT(SentenceGroupPick)
	SRC_SLOT(SentenceGroupPickSequential)
	SRC_SLOT(SentenceIndexFromName)
	SRC_SLOT(SentenceNameFromIndex)       // 32
	SRC_SLOT(SentenceGroupIndexFromName)
	SRC_SLOT(SentenceGroupNameFromIndex)
	SRC_SLOT(SentenceLength)
	virtual void ServerCommand(const char* text) = 0;                   // 36
	SRC_SLOT(ServerExecute)
	SRC_SLOT(ClientCommand)
	SRC_SLOT(LightStyle)
	SRC_SLOT(StaticDecal)                 // 40
	SRC_SLOT(Message_DetermineMulticastRecipients)
	SRC_SLOT(EntityMessageBegin)
	virtual bf_write* UserMessageBegin(IRecipientFilter* filter, int msgType) = 0; // 43
	// Sends what was written since UserMessageBegin. The engine holds one message open at a time,
	// so each begin needs its end before another begin, early returns included, and the buffer
	// pointer must not be used afterwards.
	virtual void MessageEnd() = 0;                                      // 44
	// Takes finished text with no format arguments, so numbers and names have to be formatted into
	// it beforehand.
	virtual void ClientPrintf(edict_t* edict, const char* text) = 0;    // 45
	SRC_SLOT(Con_NPrintf)
	SRC_SLOT(Con_NXPrintf)
	SRC_SLOT(SetView)                     // 48
	SRC_SLOT(Time)
	SRC_SLOT(CrosshairAngle)
	SRC_SLOT(GetGameDir)
	SRC_SLOT(CompareFileTime)
	SRC_SLOT(LockNetworkStringTables)
	SRC_SLOT(CreateFakeClient)
	virtual const char* GetClientConVarValue(int clientIndex, const char* name) = 0; // 55
	SRC_SLOT(ParseFile)                   // 56
	SRC_SLOT(CopyFile)
	SRC_SLOT(ResetPVS)
	SRC_SLOT(AddOriginToPVS)
	SRC_SLOT(SetAreaPortalState)
	SRC_SLOT(PlaybackTempEntity)
	SRC_SLOT(CheckHeadnodeVisible)
	SRC_SLOT(CheckAreasConnected)
	SRC_SLOT(GetArea)                     // 64
	SRC_SLOT(GetAreaBits)
	SRC_SLOT(GetAreaPortalPlane)
	SRC_SLOT(LoadGameState)
	SRC_SLOT(LoadAdjacentEnts)
	SRC_SLOT(ClearSaveDir)
	SRC_SLOT(GetMapEntitiesString)
	SRC_SLOT(TextMessageGet)
	virtual void LogPrint(const char* text) = 0;                        // 72: a log line, its newline included
	SRC_SLOT(BuildEntityClusterList)
	SRC_SLOT(SolidMoved)
	SRC_SLOT(TriggerMoved)
	SRC_SLOT(CreateSpatialPartition)
	SRC_SLOT(DestroySpatialPartition)
	SRC_SLOT(DrawMapToScratchPad)
	SRC_SLOT(GetEntityTransmitBitsForClient)
	SRC_SLOT(IsPaused)                    // 80
	SRC_SLOT(ForceExactFile)
	SRC_SLOT(ForceModelBounds)
	SRC_SLOT(ClearSaveDirAfterClientLoad)
	SRC_SLOT(SetFakeClientConVarValue)
	SRC_SLOT(ForceSimpleMaterial)
	SRC_SLOT(IsInCommentaryMode)
	SRC_SLOT(SetAreaPortalStates)
	SRC_SLOT(NotifyEdictFlagsChange)      // 88
	SRC_SLOT(GetPrevCheckTransmitInfo)
	SRC_SLOT(GetSharedEdictChangeInfo)
	SRC_SLOT(AllowImmediateEdictReuse)
	SRC_SLOT(IsInternalBuild)
	SRC_SLOT(GetChangeAccessor)
	SRC_SLOT(GetMostRecentlyLoadedFileName)
	SRC_SLOT(GetSaveFileName)
	SRC_SLOT(MultiplayerEndGame)          // 96
	SRC_SLOT(ChangeTeam)
	SRC_SLOT(CleanUpEntityClusterList)
	SRC_SLOT(SetAchievementMgr)
	SRC_SLOT(GetAchievementMgr)
	SRC_SLOT(GetAppID)
	SRC_SLOT(IsLowViolence)
	SRC_SLOT(StartQueryCvarValue)
	SRC_SLOT(InsertServerCommand)         // 104
	SRC_SLOT(GetPlayerInfo)
	SRC_SLOT(IsClientFullyAuthenticated)
	SRC_SLOT(SetDedicatedServerBenchmarkMode)
	SRC_SLOT(SetGamestatsData)
	SRC_SLOT(GetGamestatsData)
	// 110: the client's account id, null while it is not authenticated
	// (bots, relays). Not a text: the text id is slot 16.
	virtual const CSteamID* GetClientSteamID(edict_t* edict) = 0;

protected:
	~IVEngineServer() {}
};

// Consulted by TraceRay while the ray is being traced, so it can live on the caller's stack.
class ITraceFilter
{
public:
	// Returning false lets the ray pass through the entity. A line that starts at a player's eyes
	// usually needs this for that player, or it may stop at once on the player's own body.
	virtual bool ShouldHitEntity(IHandleEntity* entity, int contentsMask) = 0;
	virtual TraceType_t GetTraceType() const = 0;

protected:
	~ITraceFilter() {}
};

// "EngineTraceServer003".
class IEngineTrace
{
public:
	virtual int GetPointContents(const Vector& position, IHandleEntity** entity = nullptr) = 0;
	virtual int GetPointContents_Collideable(ICollideable* collide, const Vector& position) = 0;
	virtual void ClipRayToEntity(const Ray_t& ray, unsigned int mask, IHandleEntity* entity, trace_t* trace) = 0;
	virtual void ClipRayToCollideable(const Ray_t& ray, unsigned int mask, ICollideable* collide, trace_t* trace) = 0;
	// The mask selects which contents can stop the ray. In the result, fraction is the part of the
	// way covered, 1.0 when nothing was hit: a ray from x = 0 to x = 100 with fraction 0.25 ended
	// at x = 25. Fill the ray with Ray_t::Init first and keep its 16-byte alignment, which vector
	// instructions rely on.
	virtual void TraceRay(const Ray_t& ray, unsigned int mask, ITraceFilter* filter, trace_t* trace) = 0;

protected:
	~IEngineTrace() {}
};

typedef int CVarDLLIdentifier_t;
// Receives the old value both as text and as a number; the new one is read from var, which has
// already changed when the callback runs.
typedef void (*SrcChangeCallback_t)(IConVar* var, const char* oldValue, float oldFloatValue);
struct Color;
class IConsoleDisplayFunc;
class ICvarQuery;

// The first five slots of the engine's application systems.
class IAppSystem
{
public:
	// These five functions fill slots 0 to 4, so the first function a derived interface adds is
	// slot 5.
	virtual bool Connect(CreateInterfaceFn factory) = 0;
	virtual void Disconnect() = 0;
	virtual void* QueryInterface(const char* name) = 0;
	virtual int Init() = 0;
	virtual void Shutdown() = 0;

protected:
	~IAppSystem() {}
};

// "VEngineCvar004", after the application-system base: 28 slots.
class ICvar : public IAppSystem
{
public:
	// The id groups the commands one module registers, which lets UnregisterConCommands remove
	// them together when that module unloads.
	virtual CVarDLLIdentifier_t AllocateDLLIdentifier() = 0;
	virtual void RegisterConCommand(ConCommandBase* command) = 0;     // 6
	virtual void UnregisterConCommand(ConCommandBase* command) = 0;   // 7
	virtual void UnregisterConCommands(CVarDLLIdentifier_t id) = 0;   // 8
	virtual const char* GetCommandLineValue(const char* name) = 0;
	virtual ConCommandBase* FindCommandBase(const char* name) = 0;
	// A const overload has an entry of its own: this pair is slots 10 and 11. Dropping the const
	// one as a duplicate would move FindVar from 12 to 11.
	virtual const ConCommandBase* FindCommandBase(const char* name) const = 0;
	virtual ConVar* FindVar(const char* name) = 0;                    // 12
	virtual const ConVar* FindVar(const char* name) const = 0;
	virtual ConCommand* FindCommand(const char* name) = 0;            // 14
	virtual const ConCommand* FindCommand(const char* name) const = 0;
	virtual ConCommandBase* GetCommands() = 0;                        // 16: the engine's linked list
	virtual const ConCommandBase* GetCommands() const = 0;
	// Called for changes of any console variable, so the callback has to pick out its own. Remove
	// it before the module unloads, or the engine would call into unmapped code.
	virtual void InstallGlobalChangeCallback(SrcChangeCallback_t callback) = 0; // 18
	virtual void RemoveGlobalChangeCallback(SrcChangeCallback_t callback) = 0;
	virtual void CallGlobalChangeCallbacks(ConVar* var, const char* oldValue, float oldFloatValue) = 0; // 20
	virtual void InstallConsoleDisplayFunc(IConsoleDisplayFunc* display) = 0;
	virtual void RemoveConsoleDisplayFunc(IConsoleDisplayFunc* display) = 0;
	// fmt is a printf format: pass text from elsewhere as an argument to "%s", since a percent
	// sign in it would otherwise be read as a conversion.
	virtual void ConsoleColorPrintf(const Color& color, const char* fmt, ...) const = 0;   // 23
	virtual void ConsolePrintf(const char* fmt, ...) const = 0;
	virtual void ConsoleDPrintf(const char* fmt, ...) const = 0;
	virtual void RevertFlaggedConVars(int flag) = 0;
	virtual void InstallCVarQuery(ICvarQuery* query) = 0;             // 27, the last

protected:
	~ICvar() {}
};

// "ISERVERPLUGINHELPERS001".
class IServerPluginHelpers
{
public:
	virtual void CreateMessage(edict_t* edict, int type, KeyValues* data, IServerPluginCallbacks* plugin) = 0;
	virtual void ClientCommand(edict_t* edict, const char* text) = 0;
	// A cookie, InvalidQueryCvarCookie when the query cannot be sent.
	virtual QueryCvarCookie_t StartQueryCvarValue(edict_t* edict, const char* name) = 0;

protected:
	~IServerPluginHelpers() {}
};

class IGameEvent
{
public:
	virtual ~IGameEvent() {}
	virtual const char* GetName() const = 0;
	virtual bool IsReliable() const = 0;
	virtual bool IsLocal() const = 0;
	virtual bool IsEmpty(const char* key = nullptr) = 0;
	virtual bool GetBool(const char* key = nullptr, bool defaultValue = false) = 0;
	// The default comes back when the event has no such key, so choose one that cannot be mistaken
	// for a real value.
	virtual int GetInt(const char* key = nullptr, int defaultValue = 0) = 0;   // 7
	virtual float GetFloat(const char* key = nullptr, float defaultValue = 0.0f) = 0;
	// The text belongs to the event. Copy it if it is needed after the event is freed.
	virtual const char* GetString(const char* key = nullptr, const char* defaultValue = "") = 0;
	virtual void SetBool(const char* key, bool value) = 0;
	virtual void SetInt(const char* key, int value) = 0;
	virtual void SetFloat(const char* key, float value) = 0;
	virtual void SetString(const char* key, const char* value) = 0;
};

class IGameEventListener2
{
public:
	virtual ~IGameEventListener2() {}
	// The event is valid during this call only, because the manager frees it after the listeners
	// have run. Keep the values, not the pointer.
	virtual void FireGameEvent(IGameEvent* event) = 0; // 2
};

// "GAMEEVENTSMANAGER002". Slots 7 on are how the game creates and fires
// events in this project's simulator.
class IGameEventManager2
{
public:
	virtual ~IGameEventManager2() {}
	virtual int LoadEventsFromFile(const char* fileName) = 0;
	virtual void Reset() = 0;
	// False means the listener was not added, as with an event name the manager does not know. The
	// manager keeps the raw pointer, so call RemoveListener before the listener is destroyed.
	virtual bool AddListener(IGameEventListener2* listener, const char* name, bool serverSide) = 0; // 4
	virtual bool FindListener(IGameEventListener2* listener, const char* name) = 0;
	virtual void RemoveListener(IGameEventListener2* listener) = 0;                                 // 6
	// Can return null, for an unknown name or, without force, when nobody listens for the event.
	// Check before setting fields.
	virtual IGameEvent* CreateEvent(const char* name, bool force = false) = 0;
	// Takes over the event: after this call the caller must neither touch nor free it. FreeEvent
	// is for a created event that is never fired.
	virtual bool FireEvent(IGameEvent* event, bool dontBroadcast = false) = 0;
	virtual bool FireEventClientSide(IGameEvent* event) = 0;
	virtual IGameEvent* DuplicateEvent(IGameEvent* event) = 0;
	virtual void FreeEvent(IGameEvent* event) = 0;
};

#undef SRC_SLOT

#endif
