/*
 * Implements the engine interfaces that plugins call on top of the simulator's state, so that
 * their calls are checked and recorded in CSourceSim. The console and the event manager keep
 * tables of objects that plugins own, each with the vtable it had when it registered. When a
 * library is unloaded, its address ranges are noted as freed first, and MarkFreed then flags the
 * entries that lead into them. A user message takes two calls: UserMessageBegin lends out a
 * writer, and MessageEnd stores what was written.
 */
#ifndef VRL_SRCSIMPARTS_H
#define VRL_SRCSIMPARTS_H

// The Source simulator's engine-side objects, as a plugin gets them from
// the engine factory. Each reaches the simulator through its owner.

#include "Bitbuf.h"
#include "Convar.h"
#include "SourceSim.h"

#include <algorithm>
#include <string>
#include <vector>

// A client's connection as GetPlayerNetInfo hands it out. Only the latency is variable; the other
// answers are fixed.
class CSrcSimNetChannel : public INetChannelInfo
{
public:
	explicit CSrcSimNetChannel(float latency) : m_flLatency(latency) {}
	const char* GetName() const override { return "client"; }
	const char* GetAddress() const override { return "127.0.0.1:27005"; }
	float GetTime() const override { return 0.0f; }
	float GetTimeConnected() const override { return 0.0f; }
	int GetBufferSize() const override { return 0; }
	int GetDataRate() const override { return 20000; }
	bool IsLoopback() const override { return false; }
	bool IsTimingOut() const override { return false; }
	bool IsPlayback() const override { return false; }
	// The outgoing flow gets the full latency and other flows half of it: with 0.1 set, they read
	// 0.1 and 0.05.
	float GetLatency(int flow) const override { return flow == FLOW_OUTGOING ? m_flLatency : m_flLatency * 0.5f; }
	virtual ~CSrcSimNetChannel() {}

	// Public and not const, so the latency can change while a plugin holds the same channel
	// pointer.
	float m_flLatency;
};

// Holds the state of the user message being written and of the last variable lookup, so one
// instance serves one message at a time and its results are overwritten by later calls.
class CSrcSimEngine : public IVEngineServer
{
public:
	explicit CSrcSimEngine(CSourceSim* sim) : m_pSim(sim) {}
	virtual ~CSrcSimEngine() {}
	int GetPlayerUserId(const edict_t* edict) override;
	const char* GetPlayerNetworkIDString(const edict_t* edict) override;
	int IndexOfEdict(const edict_t* edict) override;
	edict_t* PEntityOfEntIndex(int index) override;
	INetChannelInfo* GetPlayerNetInfo(int playerIndex) override;
	void ServerCommand(const char* text) override;
	bf_write* UserMessageBegin(IRecipientFilter* filter, int msgType) override;
	void MessageEnd() override;
	void ClientPrintf(edict_t* edict, const char* text) override;
	const char* GetClientConVarValue(int clientIndex, const char* name) override;
	void LogPrint(const char* text) override;
	const CSteamID* GetClientSteamID(edict_t* edict) override;

private:
	// Borrowed: the simulator owns this object, not the other way round.
	CSourceSim* m_pSim;
	// True from UserMessageBegin to MessageEnd. While it is set, the record, buffer and writer
	// below belong to the open message.
	bool m_bMessageOpen = false;
	SrcUserMessage m_Message;
	// Room for 2048 bits; a longer message overflows the writer, which MessageEnd records as an
	// error. The alignment allows access in 32-bit words.
	alignas(4) unsigned char m_MessageData[256];
	// Bound to m_MessageData anew by each UserMessageBegin and lent to the caller.
	bf_write m_Writer;
	// Backs the pointer that GetClientConVarValue returns.
	std::string m_strValue;
};

// The console: commands and variables by name, each with what it was when
// it registered, so that one whose object is gone or whose library was
// unloaded is never called.
class CSrcSimCvar : public ICvar
{
public:
	// The name is a copy, so an entry can be found and named in a fault without touching pObject,
	// whose memory may be gone.
	struct Entry
	{
		ConCommandBase* pObject;
		const void* pVTable;          // the object's vtable when it registered
		std::string strName;
		CVarDLLIdentifier_t iDll;
		bool bCommand;
		bool bEngine;                 // the engine's own
		bool bStale;                  // its library was unloaded
	};

	explicit CSrcSimCvar(CSourceSim* sim) : m_pSim(sim) {}
	virtual ~CSrcSimCvar() {}
	bool Connect(CreateInterfaceFn) override { return true; }
	void Disconnect() override {}
	void* QueryInterface(const char*) override { return nullptr; }
	int Init() override { return 0; }
	void Shutdown() override {}
	// Ids count up from 1 and are not handed out again, so the entries of one caller can be told
	// from another's.
	CVarDLLIdentifier_t AllocateDLLIdentifier() override { return m_iNextDll++; }
	void RegisterConCommand(ConCommandBase* command) override;
	void UnregisterConCommand(ConCommandBase* command) override;
	void UnregisterConCommands(CVarDLLIdentifier_t id) override;
	const char* GetCommandLineValue(const char*) override { return nullptr; }
	ConCommandBase* FindCommandBase(const char* name) override;
	const ConCommandBase* FindCommandBase(const char* name) const override;
	ConVar* FindVar(const char* name) override;
	const ConVar* FindVar(const char* name) const override;
	ConCommand* FindCommand(const char* name) override;
	const ConCommand* FindCommand(const char* name) const override;
	// The engine links its own list; this console keeps a table instead.
	ConCommandBase* GetCommands() override { return nullptr; }
	const ConCommandBase* GetCommands() const override { return nullptr; }
	void InstallGlobalChangeCallback(SrcChangeCallback_t callback) override;
	void RemoveGlobalChangeCallback(SrcChangeCallback_t callback) override;
	void CallGlobalChangeCallbacks(ConVar* var, const char* oldValue, float oldFloatValue) override;
	void InstallConsoleDisplayFunc(IConsoleDisplayFunc*) override {}
	void RemoveConsoleDisplayFunc(IConsoleDisplayFunc*) override {}
	// The format attribute counts the hidden this pointer as argument 1, which makes the color 2,
	// the format 3 and the first variable argument 4. It must be changed along with the
	// parameters.
	__attribute__((format(printf, 3, 4))) void ConsoleColorPrintf(const Color& color, const char* fmt, ...) const override;
	// Without the color, the format is argument 2 after the hidden this.
	__attribute__((format(printf, 2, 3))) void ConsolePrintf(const char* fmt, ...) const override;
	__attribute__((format(printf, 2, 3))) void ConsoleDPrintf(const char* fmt, ...) const override;
	void RevertFlaggedConVars(int) override {}
	void InstallCVarQuery(ICvarQuery*) override {}

	void AddEngineVar(ConVar* var);
	// A fault for each registered object that changed under the console
	// (freed while registered); such an entry is never used again.
	void CheckObjects();
	// The entry whose object may be used, or null (a fault is recorded when
	// it exists but may not be used).
	Entry* Usable(const char* name, const char* use);
	const Entry* Find(const char* name) const;
	// Marks every entry of an unloaded library; a fault for each.
	void MarkFreed(const std::string& what);
	std::vector<std::string> Names() const;
	void Clear();

private:
	bool Unloaded(const Entry& entry) const;
	bool Alive(const Entry& entry) const;
	CSourceSim* m_pSim;
	// Entries are held by value, so adding or removing one can move the others; do not keep a
	// pointer to an entry across such a change.
	std::vector<Entry> m_Entries;
	std::vector<SrcChangeCallback_t> m_ChangeCallbacks;
	CVarDLLIdentifier_t m_iNextDll = 1;
};

class CSrcSimTrace : public IEngineTrace
{
public:
	explicit CSrcSimTrace(CSourceSim* sim) : m_pSim(sim) {}
	virtual ~CSrcSimTrace() {}
	int GetPointContents(const Vector& position, IHandleEntity** entity) override;
	// No contents are worked out for a collideable: the answer is 0 at each point.
	int GetPointContents_Collideable(ICollideable*, const Vector&) override { return 0; }
	void ClipRayToEntity(const Ray_t& ray, unsigned int mask, IHandleEntity* entity, trace_t* trace) override;
	void ClipRayToCollideable(const Ray_t& ray, unsigned int mask, ICollideable*, trace_t* trace) override;
	void TraceRay(const Ray_t& ray, unsigned int mask, ITraceFilter* filter, trace_t* trace) override;

private:
	CSourceSim* m_pSim;
};

// Only the variable query has an effect; messages and client commands are accepted and dropped.
class CSrcSimHelpers : public IServerPluginHelpers
{
public:
	explicit CSrcSimHelpers(CSourceSim* sim) : m_pSim(sim) {}
	virtual ~CSrcSimHelpers() {}
	void CreateMessage(edict_t*, int, KeyValues*, IServerPluginCallbacks*) override {}
	void ClientCommand(edict_t*, const char*) override {}
	QueryCvarCookie_t StartQueryCvarValue(edict_t* edict, const char* name) override;

private:
	CSourceSim* m_pSim;
};

// Values are held as text whichever setter wrote them, and each getter converts on reading: after
// SetInt with 5, GetString gives "5" and GetFloat 5.0. Made by CreateEvent and deleted by
// FreeEvent.
class CSrcSimEvent : public IGameEvent
{
public:
	explicit CSrcSimEvent(const char* name) : m_strName(name) {}
	const char* GetName() const override { return m_strName.c_str(); }
	bool IsReliable() const override { return true; }
	bool IsLocal() const override { return false; }
	bool IsEmpty(const char* key) override;
	bool GetBool(const char* key, bool defaultValue) override;
	int GetInt(const char* key, int defaultValue) override;
	float GetFloat(const char* key, float defaultValue) override;
	const char* GetString(const char* key, const char* defaultValue) override;
	void SetBool(const char* key, bool value) override;
	void SetInt(const char* key, int value) override;
	void SetFloat(const char* key, float value) override;
	void SetString(const char* key, const char* value) override;

private:
	const std::string* Value(const char* key) const;
	std::string m_strName;
	// Pairs of key and value in the order they were first set. SetString, which the other setters
	// go through, keeps the keys unique.
	std::vector<std::pair<std::string, std::string>> m_Keys;
};

// Does not own the listeners, which can vanish with their library. FireEvent therefore checks each
// one before calling it.
class CSrcSimEvents : public IGameEventManager2
{
public:
	// One listener registered for one event; a listener of three events has three entries.
	struct Listener
	{
		IGameEventListener2* pListener;
		// The vtable at registration, kept for comparison and never called through.
		const void* pVTable;
		std::string strEvent;
		// FireEvent passes over entries where this is false.
		bool bServerSide;
		// Set by MarkFreed. The entry stays listed until its address is removed or registers
		// again, so that firing the event still records a fault.
		bool bStale;
	};

	explicit CSrcSimEvents(CSourceSim* sim) : m_pSim(sim) {}
	// No event files are read, and CreateEvent accepts any name but null.
	int LoadEventsFromFile(const char*) override { return 0; }
	void Reset() override {}
	bool AddListener(IGameEventListener2* listener, const char* name, bool serverSide) override;
	bool FindListener(IGameEventListener2* listener, const char* name) override;
	void RemoveListener(IGameEventListener2* listener) override;
	IGameEvent* CreateEvent(const char* name, bool force) override;
	bool FireEvent(IGameEvent* event, bool dontBroadcast) override;
	bool FireEventClientSide(IGameEvent* event) override;
	IGameEvent* DuplicateEvent(IGameEvent*) override { return nullptr; }
	void FreeEvent(IGameEvent* event) override;

	void MarkFreed(const std::string& what);
	// Counts entries, not distinct listeners, and includes the stale ones.
	int Count() const { return static_cast<int>(m_Listeners.size()); }

private:
	CSourceSim* m_pSim;
	std::vector<Listener> m_Listeners;
};

// Removes every item of items for which remove holds.
template <typename T, typename Fn>
void EraseIf(std::vector<T>& items, Fn remove)
{
	// remove_if moves the kept items forward in their old order and erase cuts off the rest.
	// FireEvent depends on that order. Iterators and pointers into the vector do not survive a
	// removal.
	items.erase(std::remove_if(items.begin(), items.end(), remove), items.end());
}

// The first word of a vtable-bearing object.
inline const void* VTableOf(const void* object)
{
	// Works because the platform's C++ ABI puts the vtable pointer first. The object must be
	// non-null and readable. With several bases, the pointer has to be cast to the wanted
	// interface first.
	return *static_cast<const void* const*>(object);
}

#endif
