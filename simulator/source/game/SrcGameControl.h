#ifndef VRL_SRC_GAME_CONTROL_H
#define VRL_SRC_GAME_CONTROL_H

// How the Source simulator steers its stand-in game library and reads what
// reached the game: a private interface of the game's factory.

#include "source_api.h"

#define VRL_SRC_GAME_CONTROL "VrlSrcGameControl001"

enum SrcGameCallKind
{
	SRC_GAME_DLLINIT,
	SRC_GAME_GAMEINIT,
	SRC_GAME_LEVELINIT,         // text: map
	SRC_GAME_SERVERACTIVATE,    // arg: client maximum
	SRC_GAME_GAMEFRAME,
	SRC_GAME_LEVELSHUTDOWN,
	SRC_GAME_CLIENTCONNECT,     // text: name
	SRC_GAME_CLIENTPUTINSERVER, // text: name
	SRC_GAME_CLIENTACTIVE,
	SRC_GAME_CLIENTDISCONNECT,
	SRC_GAME_CLIENTCOMMAND,     // arg: word count; text: the line; text2: word 1
	SRC_GAME_EVENTFIRED,        // text: event name; arg: its "userid"
	SRC_GAME_GAMESHUTDOWN,
	SRC_GAME_DLLSHUTDOWN,
};

struct SrcGameCall
{
	int iKind;
	int iEdict;     // entity index, -1 for none
	int iArg;
	float flTime;   // server time of the call
	char szText[512];
	char szText2[512];
};

// What the game is built with; set before DLLInit.
struct SrcGameSetup
{
	bool bPlayerClass;       // a server class "CCSPlayer"
	bool bFlashDuration;     // its property "m_flFlashDuration"
	bool bFlashMaxAlpha;     // its property "m_flFlashMaxAlpha"
};

// Byte offsets of the flash properties in the game's player entity.
enum
{
	SRC_GAME_FLASH_DURATION_OFFSET = 700,
	SRC_GAME_FLASH_MAXALPHA_OFFSET = 704,
};

class ISrcGameControl
{
public:
	virtual void Setup(const SrcGameSetup& setup) = 0;
	virtual int GetCallCount() = 0;
	virtual const SrcGameCall* GetCall(int i) = 0;
	virtual void ClearCalls() = 0;
	virtual long long GetSetTransmitCount() = 0;

	// Entities. A non-player entity of a class (its own edict), the world
	// for edict 0; freed with FreeEntity.
	virtual CBaseEntity* CreateEntity(edict_t* edict, const char* className) = 0;
	virtual void FreeEntity(edict_t* edict) = 0;
	// The class name text the entity holds at byte 100 (null allowed).
	virtual void SetClassName(edict_t* edict, const char* className) = 0;

	// What kind of client an edict holds, given before the game puts it in
	// the server (and kept for the entity it makes).
	virtual void SetPlayerKind(edict_t* edict, bool fake, bool hltv) = 0;
	// Players (after ClientPutInServer made the entity).
	virtual bool SetOrigin(edict_t* edict, const Vector& origin) = 0;
	virtual bool SetVelocity(edict_t* edict, const Vector& velocity) = 0;
	virtual bool SetEyeOffset(edict_t* edict, const Vector& offset) = 0;
	virtual bool SetBox(edict_t* edict, const Vector& mins, const Vector& maxs) = 0;
	virtual bool SetTeam(edict_t* edict, int team) = 0;
	virtual bool SetHealth(edict_t* edict, int health) = 0;
	virtual bool SetSolidType(edict_t* edict, int solid) = 0;
	virtual bool SetObserver(edict_t* edict, int mode, int target) = 0;
	// The flash properties set, then "player_blind" fired with the user id.
	virtual bool Flash(edict_t* edict, float duration, float maxAlpha) = 0;
	// The game's own transmit decision: viewer never gets entity.
	virtual void Hide(int viewer, int entity, bool hide) = 0;

	// The vtable every entity of the game shares.
	virtual void* const* GetEntityVTable() = 0;

protected:
	~ISrcGameControl() {}
};

#endif
