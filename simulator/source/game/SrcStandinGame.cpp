// The stand-in game library of the Source simulator: the game's interfaces
// by version, its entities and server classes, and the control face the
// simulator steers it with. Every call that reaches the game is recorded.
// It uses nothing of the C++ library: a libstdc++ linked into a library
// that is closed again would leave its start-up allocations behind.

#include "SrcStandinGame.h"

#include "Convar.h"
#include "Interface.h"

#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
IVEngineServer* g_pEngine = nullptr;
IGameEventManager2* g_pEvents = nullptr;
CGlobalVars* g_pGlobals = nullptr;
edict_t* g_pEdictBase = nullptr;
// Everything is present unless Setup says otherwise, so a host that never calls it gets the full
// player class.
SrcGameSetup g_Setup = { true, true, true };
enum
{
	// Indices 0 to 64: the world and the 64 clients that GetPlayerLimits allows.
	HIDE_SLOTS = 65,
};

// The recorded calls, grown as needed.
SrcGameCall* g_pCalls = nullptr;
int g_iCallCount = 0;
int g_iCallRoom = 0;
// Indexed by viewer, then entity, and one-way: hiding 7 from 3 does not hide 3 from 7.
bool g_Hidden[HIDE_SLOTS][HIDE_SLOTS];

// Frees the record buffer when the library's static objects are destroyed, as nothing else gives
// it back.
struct CCallsRelease
{
	~CCallsRelease() { free(g_pCalls); }
} g_CallsRelease;
long long g_llSetTransmits = 0;
// Null until the first entity is bound, since the table's address is read out of a live object.
void* const* g_pEntityVTable = nullptr;
// Kept by edict index rather than in the entity, because the kind is given before the entity
// exists. It outlives the entity, so a later client on the same edict takes it over unless it is
// set again.
bool g_Kinds[MAX_EDICTS][2]; // fake, relay

// Appends one call, stamped with the server time, or 0 before the globals are known. Texts are
// copied and cut to 511 characters, so the caller's strings need not outlive the call.
void Record(int kind, const edict_t* edict, int arg = 0, const char* text = nullptr, const char* text2 = nullptr)
{
	if (g_iCallCount == g_iCallRoom)
	{
		// Room goes 64, 128, 256 and so on. Growing may move the buffer, so a pointer from GetCall
		// holds only until the next recorded call.
		int room = g_iCallRoom ? g_iCallRoom * 2 : 64;
		void* grown = realloc(g_pCalls, sizeof(SrcGameCall) * room);
		// The old buffer is still valid when realloc fails, so the earlier records stay and just
		// this call is dropped.
		if (!grown)
			return;
		g_pCalls = static_cast<SrcGameCall*>(grown);
		g_iCallRoom = room;
	}
	SrcGameCall& call = g_pCalls[g_iCallCount++];
	// After ClearCalls a slot still holds its old record, whose texts would show through where
	// this call has none.
	memset(&call, 0, sizeof(call));
	call.iKind = kind;
	call.iEdict = edict ? StandinIndexOf(edict) : -1;
	call.iArg = arg;
	call.flTime = g_pGlobals ? g_pGlobals->curtime : 0.0f;
	if (text)
		snprintf(call.szText, sizeof(call.szText), "%s", text);
	if (text2)
		snprintf(call.szText2, sizeof(call.szText2), "%s", text2);
}

// Null for a null or empty edict. The downcast relies on Bind being the one place that puts an
// entity in an edict.
CSrcEntity* EntityOf(const edict_t* edict)
{
	if (!edict || !edict->m_pUnk)
		return nullptr;
	return static_cast<CSrcEntity*>(edict->m_pUnk);
}

// The edict's entity changed by change; false when it holds none.
template <typename Fn>
bool Change(const edict_t* edict, Fn change)
{
	// Works on any entity, player or not; callers that need a player go through PlayerOf.
	CSrcEntity* entity = EntityOf(edict);
	if (entity)
		change(*entity);
	return entity != nullptr;
}

CSrcEntity* PlayerOf(const edict_t* edict)
{
	CSrcEntity* entity = EntityOf(edict);
	return entity && entity->m_bPlayer ? entity : nullptr;
}

// Empties the edict and destroys its entity, if it has one. The edict itself must not be null, so
// callers check it first.
void Unbind(edict_t* edict)
{
	CSrcEntity* entity = EntityOf(edict);
	// The edict lets go of the entity before it is destroyed, so it does not point at freed memory
	// at any step.
	edict->m_pUnk = nullptr;
	edict->m_pNetworkable = nullptr;
	edict->m_fStateFlags &= ~FL_EDICT_FULL;
	if (entity)
	{
		// The memory came from calloc with the object constructed in place, so it takes an
		// explicit destructor call and free, not delete.
		entity->~CSrcEntity();
		free(entity);
	}
}

// A new entity of the class for edict, in place of the one it held.
CSrcEntity* Bind(edict_t* edict, const char* className, bool player)
{
	// The old entity goes first, so a failed allocation below leaves the edict empty rather than
	// holding the old one.
	if (edict->m_pUnk)
		Unbind(edict);
	void* memory = calloc(1, sizeof(CSrcEntity));
	if (!memory)
		return nullptr;
	CSrcEntity* entity = new (memory) CSrcEntity();
	// The object's first word is its vtable pointer. All entities are of this one class, so the
	// first one's table serves for the rest, and a hook written into it reaches them all.
	if (!g_pEntityVTable)
		g_pEntityVTable = *reinterpret_cast<void* const* const*>(entity);
	snprintf(entity->m_szClassName, sizeof(entity->m_szClassName), "%s", className);
	entity->m_bPlayer = player;
	entity->m_iIndex = StandinIndexOf(edict);
	entity->m_Network.m_pEdict = edict;
	// The handle keeps the low 12 bits, so index 5 gives 5, while an unknown index of -1 gives
	// 4095.
	entity->m_RefHandle.m_Index = static_cast<unsigned long>(entity->m_iIndex) & 0xFFFu;
	edict->m_pUnk = entity;
	edict->m_pNetworkable = &entity->m_Network;
	// The other state flags are kept; only the free and full bits change.
	edict->m_fStateFlags = (edict->m_fStateFlags & ~FL_EDICT_FREE) | FL_EDICT_FULL;
	return entity;
}

// Server classes: a decoy class whose name begins like the player's, and
// the player class whose own properties follow a nested table that holds
// the flash names too (at other offsets).
SendProp g_WorldProps[1];
SendTable g_WorldTable;
SendProp g_ResourceProps[1];
SendTable g_ResourceTable;
SendProp g_LocalProps[2];
SendTable g_LocalTable;
SendProp g_PlayerProps[4];
SendTable g_PlayerTable;
ServerClass g_Classes[3];

// Resets the whole property before filling it, so a rebuild by Setup leaves nothing of the earlier
// one.
void SetProp(SendProp* prop, const char* name, int type, int offset, SendTable* table = nullptr)
{
	*prop = SendProp();
	prop->m_pVarName = name;
	prop->m_Type = type;
	prop->m_Offset = offset;
	prop->m_pDataTable = table;
}

void SetTable(SendTable* table, const char* name, SendProp* props, int count)
{
	memset(table, 0, sizeof(*table));
	table->m_pNetTableName = name;
	table->m_pProps = props;
	table->m_nProps = count;
}

// Fills the static tables from g_Setup. It can run again at any time: the objects stay where they
// are, so pointers already handed out see the new contents.
void BuildClasses()
{
	SetProp(&g_WorldProps[0], "m_flWaveHeight", DPT_Float, 104);
	SetTable(&g_WorldTable, "DT_World", g_WorldProps, 1);
	// The flash name also stands in this other class, so a search by property name alone meets
	// offset 4 before the player's 700.
	SetProp(&g_ResourceProps[0], "m_flFlashDuration", DPT_Float, 4);
	SetTable(&g_ResourceTable, "DT_CSPlayerResource", g_ResourceProps, 1);
	SetProp(&g_LocalProps[0], "m_flFlashDuration", DPT_Float, 8);
	SetProp(&g_LocalProps[1], "m_flFlashMaxAlpha", DPT_Float, 12);
	SetTable(&g_LocalTable, "DT_CSLocalPlayerExclusive", g_LocalProps, 2);

	int count = 0;
	// The nested table comes first, so a search that descends into it without checking the table
	// finds offset 8 where the player's own property has 700. Its two flash names stay even when
	// the setup drops the player's own.
	SetProp(&g_PlayerProps[count++], "cslocaldata", DPT_DataTable, 0, &g_LocalTable);
	SetProp(&g_PlayerProps[count++], "m_iTeamNum", DPT_Int, SRC_ENT_TEAM_OFFSET);
	// The two flash properties are listed in the reverse of their byte order, so a reader cannot
	// take the list order for the layout.
	if (g_Setup.bFlashMaxAlpha)
		SetProp(&g_PlayerProps[count++], "m_flFlashMaxAlpha", DPT_Float, SRC_GAME_FLASH_MAXALPHA_OFFSET);
	if (g_Setup.bFlashDuration)
		SetProp(&g_PlayerProps[count++], "m_flFlashDuration", DPT_Float, SRC_GAME_FLASH_DURATION_OFFSET);
	// The count runs from 2 with both flash properties off to 4 with both on, which is all the
	// room g_PlayerProps has.
	SetTable(&g_PlayerTable, "DT_CSPlayer", g_PlayerProps, count);

	// Without the player class the third entry keeps its table and place and changes only its
	// name, so a lookup of "CCSPlayer" fails but the list is as long as before.
	const char* names[3] = { "CWorld", "CCSPlayerResource", g_Setup.bPlayerClass ? "CCSPlayer" : "CHL2MP_Player" };
	SendTable* tables[3] = { &g_WorldTable, &g_ResourceTable, &g_PlayerTable };
	for (int i = 0; i < 3; i++)
	{
		g_Classes[i].m_pNetworkName = names[i];
		g_Classes[i].m_pTable = tables[i];
		// Links the array into the list the engine walks: world, resource, player, then null.
		g_Classes[i].m_pNext = i < 2 ? &g_Classes[i + 1] : nullptr;
		g_Classes[i].m_ClassID = i;
		g_Classes[i].m_InstanceBaselineIndex = -1;
	}
}

// The game's first user messages, as a host lists them at load.
const struct
{
	const char* pszName;
	int iSize;                        // -1: of varying size
} g_UserMessages[] = {
	{ "Geiger", 1 },
	{ "Train", 1 },
	{ "HudText", -1 },
	{ "SayText", -1 },
	{ "SayText2", -1 },
	{ "TextMsg", -1 },
};

class CGameDLL : public IServerGameDLL
{
public:
	// Fetches the engine's interfaces, keeps the globals and builds the server classes. It returns
	// false if any of the three pointers is missing, but the call is recorded either way.
	bool DLLInit(CreateInterfaceFn engineFactory, CreateInterfaceFn, CreateInterfaceFn, CGlobalVars* globals) override
	{
		g_pEngine = static_cast<IVEngineServer*>(engineFactory(INTERFACEVERSION_VENGINESERVER, nullptr));
		g_pEvents = static_cast<IGameEventManager2*>(engineFactory(INTERFACEVERSION_GAMEEVENTSMANAGER2, nullptr));
		g_pGlobals = globals;
		BuildClasses();
		// The globals are set above, so the record carries the server time; its argument is 1 when
		// both interfaces were found, else 0.
		Record(SRC_GAME_DLLINIT, nullptr, g_pEngine && g_pEvents);
		return g_pEngine && g_pEvents && g_pGlobals;
	}
	bool GameInit() override
	{
		Record(SRC_GAME_GAMEINIT, nullptr);
		return true;
	}
	bool LevelInit(const char* mapName, const char*, const char*, const char*, bool, bool) override
	{
		Record(SRC_GAME_LEVELINIT, nullptr, 0, mapName);
		return true;
	}
	void ServerActivate(edict_t*, int, int clientMax) override { Record(SRC_GAME_SERVERACTIVATE, nullptr, clientMax); }
	void GameFrame(bool simulating) override { Record(SRC_GAME_GAMEFRAME, nullptr, simulating); }
	void PreClientUpdate(bool) override {}
	void LevelShutdown() override { Record(SRC_GAME_LEVELSHUTDOWN, nullptr); }
	void GameShutdown() override { Record(SRC_GAME_GAMESHUTDOWN, nullptr); }
	void DLLShutdown() override { Record(SRC_GAME_DLLSHUTDOWN, nullptr); }
	// Seconds per tick, about 66.7 ticks a second.
	float GetTickInterval() const override { return 0.015f; }
	ServerClass* GetAllServerClasses() override { return &g_Classes[0]; }
	const char* GetGameDescription() override { return "Counter-Strike: Source"; }
	bool IsRestoring() override { return false; }
	// Answers types 0 to 5 and returns false from 6 on, so a host can count up from 0 until it
	// fails. On false, name and size are left untouched.
	bool GetUserMessageInfo(int type, char* name, int maxNameLength, int& size) override
	{
		if (type < 0 || type >= static_cast<int>(sizeof(g_UserMessages) / sizeof(g_UserMessages[0])) || !name || maxNameLength < 1)
			return false;
		snprintf(name, static_cast<size_t>(maxNameLength), "%s", g_UserMessages[type].pszName);
		size = g_UserMessages[type].iSize;
		return true;
	}
	bool ShouldHideServer() override { return false; }
	void OnQueryCvarValueFinished(QueryCvarCookie_t, edict_t*, EQueryCvarValueStatus, const char*, const char*) override {}
};

class CGameClients : public IServerGameClients
{
public:
	void GetPlayerLimits(int& minPlayers, int& maxPlayers, int& defaultMaxPlayers) const override
	{
		minPlayers = 1;
		maxPlayers = 64;
		defaultMaxPlayers = 32;
	}
	bool ClientConnect(edict_t* edict, const char* name, const char*, char*, int) override
	{
		Record(SRC_GAME_CLIENTCONNECT, edict, 0, name);
		return true;
	}
	void ClientActive(edict_t* edict, bool) override { Record(SRC_GAME_CLIENTACTIVE, edict); }
	// Only recorded: the entity stays in the edict until it is freed or another one is bound
	// there.
	void ClientDisconnect(edict_t* edict) override { Record(SRC_GAME_CLIENTDISCONNECT, edict); }
	void ClientPutInServer(edict_t* edict, const char* playerName) override
	{
		// Recorded before the checks below, so the call shows even when no entity comes of it.
		Record(SRC_GAME_CLIENTPUTINSERVER, edict, 0, playerName);
		if (!edict)
			return;
		CSrcEntity* player = Bind(edict, "player", true);
		if (!player)
			return;
		// The index is -1 while the edict base is unset, and the player then keeps the defaults,
		// neither fake nor relay.
		if (player->m_iIndex >= 0 && player->m_iIndex < MAX_EDICTS)
		{
			player->m_bFake = g_Kinds[player->m_iIndex][0];
			player->m_bHLTV = g_Kinds[player->m_iIndex][1];
		}
		snprintf(player->m_szPlayerName, sizeof(player->m_szPlayerName), "%s", playerName ? playerName : "");
	}
	void ClientCommand(edict_t* edict, const CCommand& args) override
	{
		Record(SRC_GAME_CLIENTCOMMAND, edict, args.ArgC(), args.GetCommandString(), args.Arg(1));
	}
};

class CGameEnts : public IServerGameEnts
{
public:
	void SetDebugEdictBase(edict_t* base) override { g_pEdictBase = base; }
	void MarkEntitiesAsTouching(edict_t*, edict_t*) override {}
	void FreeContainingEntity(edict_t* edict) override
	{
		if (edict)
			Unbind(edict);
	}
	edict_t* BaseEntityToEdict(CBaseEntity* entity) override
	{
		return entity ? reinterpret_cast<CSrcEntity*>(entity)->m_Network.m_pEdict : nullptr;
	}
	CBaseEntity* EdictToBaseEntity(edict_t* edict) override
	{
		CSrcEntity* entity = EntityOf(edict);
		return entity ? entity->GetBaseEntity() : nullptr;
	}
	// Each entity decides through its own SetTransmit, called through its
	// vtable so that hooks on it take part.
	void CheckTransmit(CCheckTransmitInfo* info, const unsigned short* indices, int count) override
	{
		// Without an edict base the loop does not start. Edicts with no entity are skipped, and
		// the indices are not range checked, so they must lie within the edict array.
		for (int i = 0; g_pEdictBase && i < count; i++)
		{
			CSrcEntity* entity = EntityOf(&g_pEdictBase[indices[i]]);
			if (entity)
				entity->SetTransmit(info, false);
		}
	}
};

class CPlayerInfoManager : public IPlayerInfoManager
{
public:
	// Null for an empty edict or a non-player entity. The result is part of the entity, so it must
	// not be kept beyond it.
	IPlayerInfo* GetPlayerInfo(edict_t* edict) override
	{
		CSrcEntity* player = PlayerOf(edict);
		return player ? &player->m_PlayerInfo : nullptr;
	}
	CGlobalVars* GetGlobalVars() override { return g_pGlobals; }
};

class CGameControl : public ISrcGameControl
{
public:
	// Rebuilds at once, so the change also shows when the classes were already built by DLLInit.
	void Setup(const SrcGameSetup& setup) override
	{
		g_Setup = setup;
		BuildClasses();
	}
	int GetCallCount() override { return g_iCallCount; }
	const SrcGameCall* GetCall(int i) override { return i >= 0 && i < g_iCallCount ? &g_pCalls[i] : nullptr; }
	// The buffer is kept for reuse, and the SetTransmit count is not reset.
	void ClearCalls() override { g_iCallCount = 0; }
	long long GetSetTransmitCount() override { return g_llSetTransmits; }

	CBaseEntity* CreateEntity(edict_t* edict, const char* className) override
	{
		if (!edict)
			return nullptr;
		// A null class name becomes an empty text here; a null pointer at byte 100 takes a later
		// SetClassName.
		CSrcEntity* entity = Bind(edict, className ? className : "", false);
		return entity ? entity->GetBaseEntity() : nullptr;
	}
	void FreeEntity(edict_t* edict) override
	{
		if (edict && edict->m_pUnk)
			Unbind(edict);
	}
	void SetClassName(edict_t* edict, const char* className) override
	{
		CSrcEntity* entity = EntityOf(edict);
		if (!entity)
			return;
		if (className)
		{
			snprintf(entity->m_szClassName, sizeof(entity->m_szClassName), "%s", className);
			// Needed after an earlier null name, which had turned the pointer away from the
			// buffer.
			entity->m_pszClassName = entity->m_szClassName;
		}
		else
		{
			entity->m_pszClassName = nullptr;
		}
	}

	// Stores the kind for the entity still to come and also updates a player already there, so it
	// works on either side of ClientPutInServer. A null edict gives index -1 and is ignored.
	void SetPlayerKind(edict_t* edict, bool fake, bool hltv) override
	{
		int index = StandinIndexOf(edict);
		if (index < 0 || index >= MAX_EDICTS)
			return;
		g_Kinds[index][0] = fake;
		g_Kinds[index][1] = hltv;
		CSrcEntity* player = PlayerOf(edict);
		if (player)
		{
			player->m_bFake = fake;
			player->m_bHLTV = hltv;
		}
	}
	bool SetOrigin(edict_t* edict, const Vector& origin) override
	{
		return Change(edict, [&](CSrcEntity& entity) { entity.m_vecOrigin = origin; });
	}
	bool SetVelocity(edict_t* edict, const Vector& velocity) override
	{
		return Change(edict, [&](CSrcEntity& entity) { entity.m_vecVelocity = velocity; });
	}
	bool SetEyeOffset(edict_t* edict, const Vector& offset) override
	{
		return Change(edict, [&](CSrcEntity& entity) { entity.m_vecEyeOffset = offset; });
	}
	// Both corners are relative to the origin, so moving the entity does not call for a new box.
	bool SetBox(edict_t* edict, const Vector& mins, const Vector& maxs) override
	{
		return Change(edict, [&](CSrcEntity& entity) {
			entity.m_Collideable.m_vecMins = mins;
			entity.m_Collideable.m_vecMaxs = maxs;
		});
	}
	bool SetTeam(edict_t* edict, int team) override
	{
		return Change(edict, [&](CSrcEntity& entity) { entity.m_iTeam = team; });
	}
	bool SetHealth(edict_t* edict, int health) override
	{
		return Change(edict, [&](CSrcEntity& entity) { entity.m_iHealth = health; });
	}
	bool SetSolidType(edict_t* edict, int solid) override
	{
		// The field is one byte wide, so only the low 8 bits are kept: 256 would become 0.
		return Change(edict, [&](CSrcEntity& entity) { entity.m_SolidType = static_cast<unsigned char>(solid); });
	}
	// Any mode but 0 makes the player info report an observer.
	bool SetObserver(edict_t* edict, int mode, int target) override
	{
		return Change(edict, [&](CSrcEntity& entity) {
			entity.m_iObserverMode = mode;
			entity.m_iObserverTarget = target;
		});
	}
	bool Flash(edict_t* edict, float duration, float maxAlpha) override
	{
		CSrcEntity* player = PlayerOf(edict);
		if (!player || !g_pEvents || !g_pEngine)
			return false;
		// Set before the event is fired, so a listener that reads the entity by offset finds the
		// new values. They stay set even if no event can be created.
		player->m_flFlashDuration = duration;
		player->m_flFlashMaxAlpha = maxAlpha;
		IGameEvent* event = g_pEvents->CreateEvent("player_blind");
		if (!event)
			return false;
		int userId = g_pEngine->GetPlayerUserId(edict);
		event->SetInt("userid", userId);
		// Recorded before firing, so calls that listeners cause come after it in the list.
		Record(SRC_GAME_EVENTFIRED, edict, userId, "player_blind");
		return g_pEvents->FireEvent(event);
	}
	// Indices outside 0 to 64 are ignored, and StandinHides reports them as not hidden.
	void Hide(int viewer, int entity, bool hide) override
	{
		if (viewer >= 0 && viewer < HIDE_SLOTS && entity >= 0 && entity < HIDE_SLOTS)
			g_Hidden[viewer][entity] = hide;
	}
	void* const* GetEntityVTable() override { return g_pEntityVTable; }
};

CGameDLL g_GameDLL;
CGameClients g_GameClients;
CGameEnts g_GameEnts;
CPlayerInfoManager g_PlayerInfoManager;
CGameControl g_GameControl;
} // namespace

// Each of these lines registers one global object under its version string, so every request for
// that string gets the same object.
EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CGameDLL, IServerGameDLL, INTERFACEVERSION_SERVERGAMEDLL, g_GameDLL);
EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CGameClients, IServerGameClients, INTERFACEVERSION_SERVERGAMECLIENTS, g_GameClients);
EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CGameEnts, IServerGameEnts, INTERFACEVERSION_SERVERGAMEENTS, g_GameEnts);
EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CPlayerInfoManager, IPlayerInfoManager, INTERFACEVERSION_PLAYERINFOMANAGER, g_PlayerInfoManager);
EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CGameControl, ISrcGameControl, VRL_SRC_GAME_CONTROL, g_GameControl);

// Null until DLLInit has run, which is why the player info checks it before asking for ids.
IVEngineServer* StandinEngine()
{
	return g_pEngine;
}

// Goes by the player flag and not by the class name text: a non-player entity of any name reports
// the world's class.
ServerClass* StandinServerClassOf(const CSrcEntity* entity)
{
	return entity->m_bPlayer ? &g_Classes[2] : &g_Classes[0];
}

// The distance from the edict base in whole edicts, so base + 3 gives 3. There is no upper check,
// and callers that index an array must test the range themselves.
int StandinIndexOf(const edict_t* edict)
{
	if (!edict || !g_pEdictBase)
		return -1;
	return static_cast<int>(edict - g_pEdictBase);
}

bool StandinHides(int viewer, int entity)
{
	return viewer >= 0 && viewer < HIDE_SLOTS && entity >= 0 && entity < HIDE_SLOTS && g_Hidden[viewer][entity];
}

void StandinCountSetTransmit()
{
	g_llSetTransmits++;
}
