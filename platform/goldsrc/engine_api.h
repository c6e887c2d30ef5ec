#ifndef VRL_GS_ENGINE_API_H
#define VRL_GS_ENGINE_API_H

// GoldSrc engine records and constants as the engine and the game library
// exchange them. Only the fields this project reads or writes are named;
// the rest of each record is our own layout, which the engine simulator and
// the stand-in game library share with the binding.

#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#define GS_STDCALL __stdcall
#define GS_EXPORT extern "C" __declspec(dllexport)
#else
#define GS_STDCALL
#define GS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Interface versions.
enum
{
	GS_ENGINE_INTERFACE_VERSION = 138, // enginefuncs_t
	GS_DLL_INTERFACE_VERSION = 140,    // DLL_FUNCTIONS
	GS_NEWDLL_INTERFACE_VERSION = 1,   // NEW_DLL_FUNCTIONS
};

// Table sizes in entries (one function pointer each).
enum
{
	GS_ENGINE_FUNCS_COUNT = 157,
	GS_DLL_FUNCS_COUNT = 50,
	GS_NEWDLL_FUNCS_COUNT = 5,
};

// Trace flags (pfnTraceLine).
enum
{
	dont_ignore_monsters = 0,
	ignore_monsters = 1,
};

// Alert message types (pfnAlertMessage).
enum
{
	at_notice = 0,
	at_console = 1,
	at_logged = 5,
};

// Client print types (pfnClientPrintf).
enum
{
	print_console = 0,
	print_chat = 2,
};

// Message destinations (pfnMessageBegin).
enum
{
	MSG_BROADCAST = 0,
	MSG_ONE = 1,
	MSG_ALL = 2,
};

// User message numbers of the games served; fixed, not looked up by name.
enum
{
	GS_MSG_TEXT = 77,       // text message: destination byte, then strings
	GS_MSG_SCREENFADE = 98, // shorts duration, hold time, flags; bytes r, g, b, alpha
};

// Destination byte of the text message.
enum
{
	HUD_PRINTTALK = 3,
};

// Console variable flags.
enum
{
	FCVAR_SERVER = 4,
	FCVAR_SPONLY = 64,
};

// Entity flags, solidity and dead states.
#define FL_SPECTATOR (1 << 26)
enum
{
	SOLID_NOT = 0,
	SOLID_BSP = 4,
	SOLID_SLIDEBOX = 3,
};
enum
{
	DEAD_NO = 0,
	DEAD_DYING = 1,
	DEAD_DEAD = 2,
};

// Screen-fade hold time and duration are in 1/4096 seconds.
#define GS_SCREENFADE_UNITS 4096

// Byte offset of a player's team number (int32) in the game's private
// player data; it depends on how the game library was built.
enum
{
	GS_TEAM_OFFSET_LINUX = 476,
	GS_TEAM_OFFSET_WIN32 = 456,
};
#ifdef _WIN32
#define GS_TEAM_OFFSET GS_TEAM_OFFSET_WIN32
#else
#define GS_TEAM_OFFSET GS_TEAM_OFFSET_LINUX
#endif

typedef float vec3_t[3];

// An offset from globalvars_t::pStringBase; 0 is the empty string.
typedef int string_t;

struct edict_t;

struct entvars_t
{
	string_t classname;
	string_t netname;
	string_t model;
	vec3_t origin;
	vec3_t velocity;
	vec3_t angles;
	vec3_t v_angle;
	vec3_t view_ofs;
	vec3_t mins;
	vec3_t maxs;
	vec3_t absmin;
	vec3_t absmax;
	int solid;
	int movetype;
	int flags;
	int deadflag;
	float health;
	int team;
	int iuser1;
	int iuser2;
	int iuser3;
	int iuser4;
	edict_t* pContainingEntity;
};

struct edict_t
{
	int free;           // 0 while the entity is in use
	int serialnumber;
	void* pvPrivateData; // the game's own object for this entity
	entvars_t v;
};

struct globalvars_t
{
	float time;         // server time, seconds
	float frametime;    // length of the current frame, seconds
	int maxClients;
	int maxEntities;
	const char* pStringBase;
	string_t mapname;
	int frameCount;
};

// What the engine packs for one entity into one client's update.
struct entity_state_t
{
	int number;
	int entityType;
	vec3_t origin;
	vec3_t angles;
	vec3_t mins;
	vec3_t maxs;
	int modelindex;
	int solid;
	int flags;
	int reserved[16];
};

struct TraceResult
{
	int fAllSolid;
	int fStartSolid;
	int fInOpen;
	int fInWater;
	float flFraction;   // 1.0: nothing hit
	vec3_t vecEndPos;
	float flPlaneDist;
	vec3_t vecPlaneNormal;
	edict_t* pHit;      // set whenever flFraction is below 1.0
	int iHitgroup;
};

// The engine keeps the pointer after registration; the record must live on.
struct cvar_t
{
	const char* name;
	const char* string;
	int flags;
	float value;
	cvar_t* next;
};

#endif
