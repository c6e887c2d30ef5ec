// Entity classes of the stand-in game library. The engine creates an entity
// by calling the export named like its class.

#include "StandinGame.h"

#include <stdint.h>
#include <string.h>

namespace
{
edict_t* EdictOf(entvars_t* pev)
{
	if (!pev)
		return nullptr;
	if (g_bStandinHasEngine && g_StandinEngine.pfnFindEntityByVars)
		return g_StandinEngine.pfnFindEntityByVars(pev);
	return pev->pContainingEntity;
}

void RecordEntity(const char* className, entvars_t* pev)
{
	StandinRecord(STANDIN_KIND_ENTITY, 0, StandinIndexOf(EdictOf(pev)), -1, 0, className, nullptr);
}
} // namespace

// A player's private data: a marker, and the team number where the game
// keeps it.
GS_EXPORT void player(entvars_t* pev)
{
	RecordEntity("player", pev);
	edict_t* edict = EdictOf(pev);
	if (!edict || edict->pvPrivateData || !g_StandinEngine.pfnPvAllocEntPrivateData)
		return;
	unsigned char* data = static_cast<unsigned char*>(g_StandinEngine.pfnPvAllocEntPrivateData(edict, STANDIN_PLAYER_DATA_SIZE));
	if (!data)
		return;
	int32_t magic = STANDIN_PLAYER_MAGIC;
	int32_t team = 0;
	memcpy(data, &magic, sizeof(magic));
	memcpy(data + GS_TEAM_OFFSET, &team, sizeof(team));
}

// The world's precache is where a game registers its user messages.
GS_EXPORT void worldspawn(entvars_t* pev)
{
	RecordEntity("worldspawn", pev);
	StandinRegisterMessages();
}

GS_EXPORT void weapon_knife(entvars_t* pev)
{
	RecordEntity("weapon_knife", pev);
}

GS_EXPORT void weapon_ak47(entvars_t* pev)
{
	RecordEntity("weapon_ak47", pev);
}

GS_EXPORT void weapon_awp(entvars_t* pev)
{
	RecordEntity("weapon_awp", pev);
}

GS_EXPORT void weapon_flashbang(entvars_t* pev)
{
	RecordEntity("weapon_flashbang", pev);
}
