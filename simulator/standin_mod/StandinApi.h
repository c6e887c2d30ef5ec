#ifndef VRL_STANDIN_API_H
#define VRL_STANDIN_API_H

// The control face of the stand-in game library: a test (through the engine
// simulator) opens the library by path and looks these exports up by name.
// The library records every call that reaches it, so a test can tell what a
// wrapper in front of it forwarded and what it swallowed.

#include "goldsrc_api.h"

// What the simulator packs for one entity into one client's update. The
// binding passes the record from the engine to the game unread, so the
// simulator and the stand-in keep only what the stand-in fills.
struct entity_state_t
{
	int number;
	vec3_t origin;
	vec3_t mins;
	vec3_t maxs;
	int solid;
};

// What kind of call a record is.
enum
{
	STANDIN_KIND_EXPORT = 0, // an entry point (GiveFnptrsToDll, GetEntityAPI, ...)
	STANDIN_KIND_DLL = 1,    // a DLL_FUNCTIONS entry; iEntry is its position
	STANDIN_KIND_NEWDLL = 2, // a NEW_DLL_FUNCTIONS entry; iEntry is its position
	STANDIN_KIND_ENTITY = 3, // an entity-class export; pszText1 is the class
};

// Size of a player's private data; holds the team number at GS_TEAM_OFFSET.
enum
{
	STANDIN_PLAYER_DATA_SIZE = 512,
	STANDIN_PLAYER_MAGIC = 0x444e5453, // first int32 of a player's private data
};

// One call that reached the library. Texts are copies owned by the library,
// valid until the log is cleared; never null ("" when unused).
//   export           pszText1 entry name, iArg the version passed
//   ClientConnect    pszText1 name, pszText2 address
//   ClientCommand    pszText1 Cmd_Argv(0), pszText2 Cmd_Args(), iArg Cmd_Argc()
//   UserInfoChanged  pszText2 info buffer
//   ServerActivate   iArg edict count, iOther client maximum
//   AddToFullPack    iEdict the entity (e), iOther the host, iArg the player flag
//   CvarValue2       pszText1 cvar name, pszText2 value, iArg request id
//   CvarValue        pszText2 value
//   entity           pszText1 class name
struct StandinCall
{
	int iSeq;
	int iKind;
	int iEntry;
	int iEdict;   // engine index of the edict concerned, -1 for none
	int iOther;
	int iArg;
	float flTime; // server time at the call
	const char* pszText1;
	const char* pszText2;
};

// Exports, C names:
//   const char* standin_name(void)                 "cs" or "mp": which copy this is
//   int standin_call_count(void)
//   const StandinCall* standin_call(int i)         null outside the log
//   int standin_entry_count(int kind, int entry)   calls of one entry since the last clear
//   void standin_clear_calls(void)
//   int standin_set_team(edict_t* player, int team)   0 without private data
//   int standin_get_team(edict_t* player)             -1 without private data
//   int standin_flash(edict_t* receiver, int duration, int holdTime, int alpha)
//       a white screen fade through the engine table the library received;
//       a null receiver sends it to everybody. 0 before GiveFnptrsToDll.
//   const enginefuncs_t* standin_engine_table(void)   the library's copy of the table it received
//   int standin_hide(int host, int ent, int hide)
//       from now on pfnAddToFullPack answers 0 for entity ent in host's
//       update (hide 0 undoes it); 0 when the list of pairs is full
//   int standin_add_bot(const char* name)
//       a bot as a game makes one: pfnCreateFakeClient, then the game's own
//       connect, player entity and put-in-server functions, past the game
//       table (a wrapper in front of the game sees none of it); the bot's
//       slot, 0 when the engine made no client
typedef const char* (*StandinNameFn)(void);
typedef int (*StandinCallCountFn)(void);
typedef const StandinCall* (*StandinCallFn)(int i);
typedef int (*StandinEntryCountFn)(int kind, int entry);
typedef void (*StandinClearCallsFn)(void);
typedef int (*StandinSetTeamFn)(edict_t* player, int team);
typedef int (*StandinGetTeamFn)(edict_t* player);
typedef int (*StandinFlashFn)(edict_t* receiver, int duration, int holdTime, int alpha);
typedef const enginefuncs_t* (*StandinEngineTableFn)(void);
typedef int (*StandinHideFn)(int host, int ent, int hide);
typedef int (*StandinAddBotFn)(const char* name);

#endif
