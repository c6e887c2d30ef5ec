#ifndef VRL_SRC_GAME_H
#define VRL_SRC_GAME_H

// The game library's interfaces as the engine and a plugin fetch them from
// the game's factory.

#include "src_entity.h"

class CCommand;

#define SRC_GAME_SLOT(name) \
	virtual void Slot_##name() {}

// "ServerGameDLL005": 35 slots, no destructor. Slots no code of this
// project calls are kept for their position, "Slot_" in front.
class IServerGameDLL
{
public:
	virtual bool DLLInit(CreateInterfaceFn engineFactory, CreateInterfaceFn physicsFactory,
		CreateInterfaceFn fileSystemFactory, CGlobalVars* globals) = 0;
	virtual bool GameInit() = 0;
	virtual bool LevelInit(const char* mapName, const char* mapEntities, const char* oldLevel,
		const char* landmarkName, bool loadGame, bool background) = 0;
	virtual void ServerActivate(edict_t* edictList, int edictCount, int clientMax) = 0; // 3
	virtual void GameFrame(bool simulating) = 0;                                        // 4
	virtual void PreClientUpdate(bool simulating) = 0;
	virtual void LevelShutdown() = 0;
	virtual void GameShutdown() = 0;
	virtual void DLLShutdown() = 0;
	virtual float GetTickInterval() const = 0;
	virtual ServerClass* GetAllServerClasses() = 0;                                     // 10
	virtual const char* GetGameDescription() = 0;                                       // 11
	SRC_GAME_SLOT(CreateNetworkStringTables)
	SRC_GAME_SLOT(SaveInit)
	SRC_GAME_SLOT(SaveWriteFields)
	SRC_GAME_SLOT(SaveReadFields)
	SRC_GAME_SLOT(SaveGlobalState)                                                      // 16
	SRC_GAME_SLOT(RestoreGlobalState)
	SRC_GAME_SLOT(PreSave)
	SRC_GAME_SLOT(Save)
	SRC_GAME_SLOT(GetSaveComment)
	SRC_GAME_SLOT(WriteSaveHeaders)
	SRC_GAME_SLOT(ReadRestoreHeaders)
	SRC_GAME_SLOT(Restore)
	virtual bool IsRestoring() = 0;                                                     // 24
	SRC_GAME_SLOT(CreateEntityTransitionList)
	SRC_GAME_SLOT(BuildAdjacentMapList)
	// 27: the name and size of user message type, false past the last.
	virtual bool GetUserMessageInfo(int type, char* name, int maxNameLength, int& size) = 0;
	SRC_GAME_SLOT(GetStandardSendProxies)                                               // 28
	SRC_GAME_SLOT(PostInit)
	SRC_GAME_SLOT(Think)
	SRC_GAME_SLOT(PreSaveGameLoaded)                                                    // 31
	virtual bool ShouldHideServer() = 0;                                                // 32
	SRC_GAME_SLOT(InvalidateMdlCache)
	// 34, the last: an answer to a query the game asked (the engine's own
	// path; plugins get theirs through their callbacks).
	virtual void OnQueryCvarValueFinished(QueryCvarCookie_t cookie, edict_t* edict, EQueryCvarValueStatus status,
		const char* name, const char* value) = 0;

protected:
	~IServerGameDLL() {}
};

#undef SRC_GAME_SLOT

// "ServerGameClients003".
class IServerGameClients
{
public:
	virtual void GetPlayerLimits(int& minPlayers, int& maxPlayers, int& defaultMaxPlayers) const = 0;
	virtual bool ClientConnect(edict_t* edict, const char* name, const char* address, char* reject, int maxRejectLen) = 0;
	virtual void ClientActive(edict_t* edict, bool loadGame) = 0;
	virtual void ClientDisconnect(edict_t* edict) = 0;                       // 3
	virtual void ClientPutInServer(edict_t* edict, const char* playerName) = 0; // 4
	virtual void ClientCommand(edict_t* edict, const CCommand& args) = 0;    // 5

protected:
	~IServerGameClients() {}
};

// "ServerGameEnts001".
class IServerGameEnts
{
public:
	virtual ~IServerGameEnts() {}
	virtual void SetDebugEdictBase(edict_t* base) = 0;
	virtual void MarkEntitiesAsTouching(edict_t* a, edict_t* b) = 0;
	virtual void FreeContainingEntity(edict_t* edict) = 0;
	virtual edict_t* BaseEntityToEdict(CBaseEntity* entity) = 0;
	virtual CBaseEntity* EdictToBaseEntity(edict_t* edict) = 0;              // 6
	// Decides per edict whether it goes to info's client: the game calls
	// SetTransmit of each entity, which sets its bit.
	virtual void CheckTransmit(CCheckTransmitInfo* info, const unsigned short* edictIndices, int edictCount) = 0; // 7
};

// A player as the game describes it; no destructor.
class IPlayerInfo
{
public:
	virtual const char* GetName() = 0;
	virtual int GetUserID() = 0;
	virtual const char* GetNetworkIDString() = 0;
	virtual int GetTeamIndex() = 0;               // 3
	virtual void ChangeTeam(int team) = 0;
	virtual int GetFragCount() = 0;
	virtual int GetDeathCount() = 0;
	virtual bool IsConnected() = 0;
	virtual int GetArmorValue() = 0;
	virtual bool IsHLTV() = 0;                    // 9
	virtual bool IsPlayer() = 0;
	virtual bool IsFakeClient() = 0;              // 11
	virtual bool IsDead() = 0;
	virtual bool IsInAVehicle() = 0;
	virtual bool IsObserver() = 0;
	virtual Vector GetAbsOrigin() = 0;
	virtual QAngle GetAbsAngles() = 0;
	virtual Vector GetPlayerMins() = 0;
	virtual Vector GetPlayerMaxs() = 0;
	virtual const char* GetWeaponName() = 0;
	virtual const char* GetModelName() = 0;
	virtual int GetHealth() = 0;                  // 21
	virtual int GetMaxHealth() = 0;
	virtual void Slot_GetLastUserCommand() {}     // 23, kept for its position
	virtual bool IsReplay() = 0;                  // 24

protected:
	~IPlayerInfo() {}
};

// "PlayerInfoManager002".
class IPlayerInfoManager
{
public:
	virtual IPlayerInfo* GetPlayerInfo(edict_t* edict) = 0; // 0
	virtual CGlobalVars* GetGlobalVars() = 0;               // 1

protected:
	~IPlayerInfoManager() {}
};

#endif
