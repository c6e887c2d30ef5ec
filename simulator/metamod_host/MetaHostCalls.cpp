// The served calls: each runs the pre-hooks of every loaded plugin that
// hooks the entry, in load order, then the original unless a hook
// superseded it. The result: the original's after MRES_IGNORED or
// MRES_HANDLED, the last overriding hook's after MRES_OVERRIDE (the
// original still runs) or MRES_SUPERCEDE (it does not).

#include "MetaHost.h"

#include <string.h>

#include <type_traits>

namespace
{
// Keeps the arguments of Serve out of template deduction, so that A comes from the original's
// signature alone. Without it a char* passed for a const char* parameter would give two
// conflicting deductions and not compile; with it the argument simply converts.
template <typename T>
struct Same
{
	typedef T type;
};

// Gives null for a table the plugin did not supply. Serve and CheckTable both take that as a
// plugin without hooks there.
const void* TableOf(const HostPlugin* plugin, HostTable table)
{
	switch (table)
	{
	case HOST_DLL:
		return plugin->bDll ? &plugin->Dll : nullptr;
	case HOST_NEWDLL:
		return plugin->bNewDll ? &plugin->NewDll : nullptr;
	case HOST_ENGINE:
		return plugin->bEngine ? &plugin->Engine : nullptr;
	}
	return nullptr;
}

const char* TableName(HostTable table)
{
	return table == HOST_DLL ? "DLL_FUNCTIONS" : table == HOST_NEWDLL ? "NEW_DLL_FUNCTIONS" : "enginefuncs_t";
}

// Reads a function table as an array of pointer-sized slots, so one position number serves for any
// signature: with 4-byte pointers, entry 3 starts at byte 12. Fn must match the slot's real type
// if the result is to be called.
template <typename Fn>
Fn EntryOf(const void* table, int entry)
{
	Fn fn;
	memcpy(&fn, static_cast<const char*>(table) + entry * sizeof(void*), sizeof(fn));
	return fn;
}

// One plugin's result, checked: anything but the four results is a fault
// and counts as MRES_IGNORED.
META_RES TakeResult(const HostPlugin* plugin, HostTable table, int entry)
{
	// Serve sets MRES_UNSET before each hook, so a hook that leaves no result also fails this
	// range check and is reported.
	META_RES mres = g_Host.Globals.mres;
	if (mres < MRES_IGNORED || mres > MRES_SUPERCEDE)
	{
		HostFault("%s left result %d in %s entry %d", plugin->pInfo->name, (int)mres, TableName(table), entry);
		mres = MRES_IGNORED;
	}
	return mres;
}

// Runs one entry through the plugins and then the original. The status only rises, while the value
// comes from the last hook that overrode or superseded. For example, when the first hook
// supersedes with 1 and the second overrides with 0, the status stays MRES_SUPERCEDE, the original
// is skipped and 0 is returned. When the first overrides with 1 and the second returns 0 with
// MRES_HANDLED, the original runs, its value is dropped and 1 is returned.
template <typename R, typename... A>
R Serve(HostTable table, int entry, R (*original)(A...), typename Same<A>::type... args)
{
	typedef R (*Hook)(A...);
	// No variable can have type void, so int takes its place to let the declaration below compile
	// for void entries; it is never returned.
	typedef typename std::conditional<std::is_void<R>::value, int, R>::type Value;
	Value hookValue = Value();
	META_RES status = MRES_IGNORED;
	META_RES previous = MRES_IGNORED;
	// A hook may unload a plugin (through a command it runs): walk a copy.
	std::vector<HostPlugin*> plugins = g_Host.Plugins;
	for (HostPlugin* plugin : plugins)
	{
		const void* hooks = TableOf(plugin, table);
		Hook hook = hooks && !plugin->bPaused ? EntryOf<Hook>(hooks, entry) : nullptr;
		if (!hook)
			continue;
		// Reset for each hook, so a result left by the one before cannot pass as this one's.
		// prev_mres tells the hook what the previous hook left, status the highest result so far.
		g_Host.Globals.mres = MRES_UNSET;
		g_Host.Globals.prev_mres = previous;
		g_Host.Globals.status = status;
		{
			// Marks this plugin as the one being called for the length of the hook only, so that
			// commands and variables it registers meanwhile are booked to it. The inner block ends
			// the mark before the result is checked.
			CHostCalling calling(plugin);
			if constexpr (std::is_void<R>::value)
				hook(args...);
			else
			{
				Value value = hook(args...);
				// A value returned with MRES_IGNORED or MRES_HANDLED is dropped, so it cannot
				// replace that of an earlier overriding hook.
				if (g_Host.Globals.mres >= MRES_OVERRIDE)
					hookValue = value;
			}
		}
		previous = TakeResult(plugin, table, entry);
		if (previous > status)
			status = previous;
	}
	if constexpr (std::is_void<R>::value)
	{
		// The original is null when the mod's library left that entry empty; the hooks have still
		// run.
		if (status != MRES_SUPERCEDE && original)
			original(args...);
	}
	else
	{
		if (status == MRES_SUPERCEDE)
			return hookValue;
		// The original runs even when its value is about to be replaced, because its side effects
		// are still wanted after MRES_OVERRIDE. Without an original the value is zero.
		Value value = original ? original(args...) : Value();
		return status == MRES_OVERRIDE ? hookValue : value;
	}
}

// Each macro expands to the first three arguments of Serve: the table, the position in it and the
// original. The original is read from g_Host at every call, so it may be filled in after the
// wrapper has been handed out.
#define DLL_ENTRY(member) HOST_DLL, GS_DLL_POS(member), g_Host.GameDll.member
#define NEWDLL_ENTRY(member) HOST_NEWDLL, GS_NEWDLL_POS(member), g_Host.GameNewDll.member
#define ENGINE_ENTRY(member) HOST_ENGINE, GS_ENGINE_POS(member), g_Host.Engine.member

void GameInit() { Serve(DLL_ENTRY(pfnGameInit)); }
int ClientConnect(edict_t* e, const char* name, const char* address, char reject[128])
{
	return Serve(DLL_ENTRY(pfnClientConnect), e, name, address, reject);
}
void ClientDisconnect(edict_t* e) { Serve(DLL_ENTRY(pfnClientDisconnect), e); }
void ClientPutInServer(edict_t* e) { Serve(DLL_ENTRY(pfnClientPutInServer), e); }
void ClientCommand(edict_t* e) { Serve(DLL_ENTRY(pfnClientCommand), e); }
void ClientUserInfoChanged(edict_t* e, char* info) { Serve(DLL_ENTRY(pfnClientUserInfoChanged), e, info); }
void ServerActivate(edict_t* list, int count, int maxClients) { Serve(DLL_ENTRY(pfnServerActivate), list, count, maxClients); }
// The last call of a map, after which Metamod-P unpauses every plugin.
void ServerDeactivate()
{
	// Served before the unpausing, so a plugin still paused at this point does not get its hook
	// called for this map's end.
	Serve(DLL_ENTRY(pfnServerDeactivate));
	std::vector<HostPlugin*> plugins = g_Host.Plugins;
	for (HostPlugin* plugin : plugins)
		if (plugin->bPaused)
			HostUnpausePlugin(plugin);
}
void StartFrame() { Serve(DLL_ENTRY(pfnStartFrame)); }
int AddToFullPack(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player, unsigned char* set)
{
	return Serve(DLL_ENTRY(pfnAddToFullPack), state, e, ent, host, hostflags, player, set);
}

void OnFreeEntPrivateData(edict_t* e) { Serve(NEWDLL_ENTRY(pfnOnFreeEntPrivateData), e); }
void GameShutdown() { Serve(NEWDLL_ENTRY(pfnGameShutdown)); }
int ShouldCollide(edict_t* a, edict_t* b) { return Serve(NEWDLL_ENTRY(pfnShouldCollide), a, b); }
void CvarValue(const edict_t* e, const char* value) { Serve(NEWDLL_ENTRY(pfnCvarValue), e, value); }
void CvarValue2(const edict_t* e, int id, const char* name, const char* value)
{
	Serve(NEWDLL_ENTRY(pfnCvarValue2), e, id, name, value);
}

void MessageBegin(int dest, int type, const float* origin, edict_t* ed) { Serve(ENGINE_ENTRY(pfnMessageBegin), dest, type, origin, ed); }
void MessageEnd() { Serve(ENGINE_ENTRY(pfnMessageEnd)); }
void WriteByte(int v) { Serve(ENGINE_ENTRY(pfnWriteByte), v); }
void WriteChar(int v) { Serve(ENGINE_ENTRY(pfnWriteChar), v); }
void WriteShort(int v) { Serve(ENGINE_ENTRY(pfnWriteShort), v); }
void WriteLong(int v) { Serve(ENGINE_ENTRY(pfnWriteLong), v); }
void WriteAngle(float v) { Serve(ENGINE_ENTRY(pfnWriteAngle), v); }
void WriteCoord(float v) { Serve(ENGINE_ENTRY(pfnWriteCoord), v); }
void WriteString(const char* v) { Serve(ENGINE_ENTRY(pfnWriteString), v); }
void WriteEntity(int v) { Serve(ENGINE_ENTRY(pfnWriteEntity), v); }

// The entries served, by table, to tell a plugin's unserved hooks.
const int g_ServedDll[] = {
	GS_DLL_POS(pfnGameInit), GS_DLL_POS(pfnClientConnect), GS_DLL_POS(pfnClientDisconnect),
	GS_DLL_POS(pfnClientPutInServer), GS_DLL_POS(pfnClientCommand), GS_DLL_POS(pfnClientUserInfoChanged),
	GS_DLL_POS(pfnServerActivate), GS_DLL_POS(pfnServerDeactivate), GS_DLL_POS(pfnStartFrame),
	GS_DLL_POS(pfnAddToFullPack),
};

bool IsServed(HostTable table, int entry)
{
	// HostFillGameNewDll puts a wrapper on the entries of this table, so no hook in it goes
	// unserved.
	if (table == HOST_NEWDLL)
		return true;
	// Relies on the message functions standing side by side in enginefuncs_t, from pfnMessageBegin
	// to pfnWriteEntity. A served engine function outside that range would need a test of its own.
	if (table == HOST_ENGINE)
		return entry >= GS_ENGINE_POS(pfnMessageBegin) && entry <= GS_ENGINE_POS(pfnWriteEntity);
	for (int served : g_ServedDll)
		if (served == entry)
			return true;
	return false;
}

// Only reports: a plugin with an unserved hook stays loaded, and that hook is never called.
void CheckTable(const HostPlugin* plugin, HostTable table, int count)
{
	const void* hooks = TableOf(plugin, table);
	if (!hooks)
		return;
	for (int entry = 0; entry < count; entry++)
		if (EntryOf<void*>(hooks, entry) && !IsServed(table, entry))
			HostFault("%s hooks %s entry %d, which this host does not serve", plugin->pInfo->name,
				TableName(table), entry);
}
} // namespace

void HostFillGameDll(DLL_FUNCTIONS* table)
{
	// The mod's table is the base, so entries without a wrapper go straight to the mod. The copy
	// must come first, or it would overwrite the wrappers, and GameDll must be filled before this
	// is called.
	memcpy(table, &g_Host.GameDll, sizeof(*table));
	table->pfnGameInit = GameInit;
	table->pfnClientConnect = ClientConnect;
	table->pfnClientDisconnect = ClientDisconnect;
	table->pfnClientPutInServer = ClientPutInServer;
	table->pfnClientCommand = ClientCommand;
	table->pfnClientUserInfoChanged = ClientUserInfoChanged;
	table->pfnServerActivate = ServerActivate;
	table->pfnServerDeactivate = ServerDeactivate;
	table->pfnStartFrame = StartFrame;
	table->pfnAddToFullPack = AddToFullPack;
}

void HostFillGameNewDll(NEW_DLL_FUNCTIONS* table)
{
	table->pfnOnFreeEntPrivateData = OnFreeEntPrivateData;
	table->pfnGameShutdown = GameShutdown;
	table->pfnShouldCollide = ShouldCollide;
	table->pfnCvarValue = CvarValue;
	table->pfnCvarValue2 = CvarValue2;
}

void HostFillGameEngine(enginefuncs_t* table)
{
	*table = g_Host.Engine;
	// Only these entries lead through the hooks. The wrappers call the originals in g_Host.Engine
	// and not in this table, so they do not call themselves.
	table->pfnMessageBegin = MessageBegin;
	table->pfnMessageEnd = MessageEnd;
	table->pfnWriteByte = WriteByte;
	table->pfnWriteChar = WriteChar;
	table->pfnWriteShort = WriteShort;
	table->pfnWriteLong = WriteLong;
	table->pfnWriteAngle = WriteAngle;
	table->pfnWriteCoord = WriteCoord;
	table->pfnWriteString = WriteString;
	table->pfnWriteEntity = WriteEntity;
}

void HostCheckServed(const HostPlugin* plugin)
{
	CheckTable(plugin, HOST_DLL, GS_DLL_FUNCS_COUNT);
	CheckTable(plugin, HOST_ENGINE, GS_ENGINE_FUNCS_COUNT);
}
