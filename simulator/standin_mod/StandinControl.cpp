// Control exports: what a test asks of the game directly.

#include "StandinGame.h"

#include <stdint.h>
#include <string.h>

#ifndef STANDIN_LIBRARY_NAME
#define STANDIN_LIBRARY_NAME "cs"
#endif

namespace
{
enum
{
	MAX_HIDDEN = 64,
};

struct HiddenPair
{
	int iHost;
	int iEnt;
};

// Only the first s_iHidden entries count. Their order means nothing, and standin_hide looks for a
// pair before adding it, so none is held twice.
HiddenPair s_Hidden[MAX_HIDDEN];
int s_iHidden = 0;

// Gives the private data only when it starts with the marker that player() writes, so the team
// functions leave alone an entity of another class or a player without data.
unsigned char* PlayerData(edict_t* edict)
{
	if (!edict || !edict->pvPrivateData)
		return nullptr;
	unsigned char* data = static_cast<unsigned char*>(edict->pvPrivateData);
	int32_t magic;
	memcpy(&magic, data, sizeof(magic));
	return magic == STANDIN_PLAYER_MAGIC ? data : nullptr;
}
} // namespace

GS_EXPORT const char* standin_name(void)
{
	return STANDIN_LIBRARY_NAME;
}

GS_EXPORT int standin_set_team(edict_t* edict, int team)
{
	unsigned char* data = PlayerData(edict);
	if (!data)
		return 0;
	int32_t value = team;
	memcpy(data + GS_TEAM_OFFSET, &value, sizeof(value));
	return 1;
}

GS_EXPORT int standin_get_team(edict_t* edict)
{
	unsigned char* data = PlayerData(edict);
	if (!data)
		return -1;
	int32_t value;
	memcpy(&value, data + GS_TEAM_OFFSET, sizeof(value));
	return value;
}

// Written through the table the game received, so whatever a wrapper put
// into that table sees the message.
GS_EXPORT int standin_flash(edict_t* receiver, int duration, int holdTime, int alpha)
{
	const enginefuncs_t& eng = g_StandinEngine;
	if (!g_bStandinHasEngine || !eng.pfnMessageBegin || !eng.pfnWriteShort || !eng.pfnWriteByte || !eng.pfnMessageEnd)
		return 0;
	// The write order is the message's layout: duration, hold time, flags, red, green, blue,
	// alpha. Three shorts and four bytes make 10 bytes, the size ScreenFade is registered with.
	eng.pfnMessageBegin(receiver ? MSG_ONE : MSG_ALL, GS_MSG_SCREENFADE, nullptr, receiver);
	eng.pfnWriteShort(duration);
	eng.pfnWriteShort(holdTime);
	eng.pfnWriteShort(0);
	eng.pfnWriteByte(255);
	eng.pfnWriteByte(255);
	eng.pfnWriteByte(255);
	eng.pfnWriteByte(alpha);
	eng.pfnMessageEnd();
	return 1;
}

GS_EXPORT const enginefuncs_t* standin_engine_table(void)
{
	return g_bStandinHasEngine ? &g_StandinEngine : nullptr;
}

bool StandinIsHidden(int host, int ent)
{
	for (int i = 0; i < s_iHidden; i++)
		if (s_Hidden[i].iHost == host && s_Hidden[i].iEnt == ent)
			return true;
	return false;
}

void StandinClearHidden()
{
	s_iHidden = 0;
}

GS_EXPORT int standin_hide(int host, int ent, int hide)
{
	for (int i = 0; i < s_iHidden; i++)
		if (s_Hidden[i].iHost == host && s_Hidden[i].iEnt == ent)
		{
			// The last pair fills the gap: removing entry 0 of 3 copies entry 2 over it and leaves
			// 2.
			if (!hide)
				s_Hidden[i] = s_Hidden[--s_iHidden];
			return 1;
		}
	// Undoing a pair that was not hidden succeeds and changes nothing.
	if (!hide)
		return 1;
	if (s_iHidden == MAX_HIDDEN)
		return 0;
	s_Hidden[s_iHidden].iHost = host;
	s_Hidden[s_iHidden].iEnt = ent;
	s_iHidden++;
	return 1;
}
