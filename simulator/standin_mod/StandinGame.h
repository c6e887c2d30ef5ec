#ifndef VRL_STANDIN_GAME_H
#define VRL_STANDIN_GAME_H

// Shared state of the stand-in game library.

#include "StandinApi.h"

extern enginefuncs_t g_StandinEngine;   // copy of the engine table as received
extern globalvars_t* g_pStandinGlobals;
extern bool g_bStandinHasEngine;

// Engine index of an edict, -1 for none or before the engine table arrived.
int StandinIndexOf(const edict_t* edict);
float StandinTime();

// Appends one record; texts may be null.
void StandinRecord(int kind, int entry, int edict, int other, int arg, const char* text1, const char* text2);
void StandinClearLog();

// The game's user messages, given to pfnRegUserMsg (again at each map
// start, as a game does: the engine keeps the numbers).
void StandinRegisterMessages();

// The player entity's export: the player's private data.
GS_EXPORT void player(entvars_t* pev);

// Whether the game leaves entity ent out of host's update.
bool StandinIsHidden(int host, int ent);
void StandinClearHidden();

#endif
