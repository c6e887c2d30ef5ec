#ifndef VRL_GS_ENGINE_API_H
#define VRL_GS_ENGINE_API_H

// GoldSrc engine records and constants as the engine and the game library
// exchange them, at the engine's sizes and byte offsets.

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
	at_aiconsole = 2,
	at_warning = 3,
	at_error = 4,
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
	MSG_INIT = 3,
	MSG_PVS = 4,
	MSG_PAS = 5,
	MSG_PVS_R = 6,
	MSG_PAS_R = 7,
	MSG_ONE_UNRELIABLE = 8,
	MSG_SPEC = 9,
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
#define FL_CLIENT (1 << 3)
#define FL_FAKECLIENT (1 << 13) // set by pfnCreateFakeClient; the game may clear it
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

// Every record below has the engine's layout on 32-bit x86 (Linux and
// Windows alike): each named field at the engine's byte offset (given in
// the comment), the record at the engine's size. Stretches that nothing
// here reads or writes are untyped bytes of the right length.

// An entity's variables (676 bytes).
struct entvars_t
{
	string_t classname;             // 0
	unsigned char reserved4[4];
	vec3_t origin;                  // 8
	unsigned char reserved20[12];
	vec3_t velocity;                // 32
	unsigned char reserved44[36];
	vec3_t angles;                  // 80
	unsigned char reserved92[24];
	vec3_t v_angle;                 // 116
	unsigned char reserved128[56];
	string_t model;                 // 184
	unsigned char reserved188[8];
	vec3_t absmin;                  // 196
	vec3_t absmax;                  // 208
	vec3_t mins;                    // 220: box relative to origin
	vec3_t maxs;                    // 232
	unsigned char reserved244[20];
	int movetype;                   // 264
	int solid;                      // 268
	unsigned char reserved272[80];
	float health;                   // 352
	unsigned char reserved356[12];
	int deadflag;                   // 368
	vec3_t view_ofs;                // 372: eye relative to origin
	unsigned char reserved384[36];
	int flags;                      // 420
	unsigned char reserved424[4];
	int team;                       // 428
	unsigned char reserved432[32];
	string_t netname;               // 464
	unsigned char reserved468[52];
	edict_t* pContainingEntity;     // 520
	unsigned char reserved524[56];
	int iuser1;                     // 580
	int iuser2;                     // 584
	int iuser3;                     // 588
	int iuser4;                     // 592
	unsigned char reserved596[80];
};

// The engine's link of an entity into its area lists.
struct link_t
{
	link_t* prev;
	link_t* next;
};

enum
{
	GS_MAX_ENT_LEAFS = 48,
};

// One entity as the engine keeps it (804 bytes).
struct edict_t
{
	int free;                       // 0: 0 while the entity is in use
	int serialnumber;               // 4
	link_t area;                    // 8
	int headnode;                   // 16
	int num_leafs;                  // 20
	short leafnums[GS_MAX_ENT_LEAFS]; // 24
	float freetime;                 // 120
	void* pvPrivateData;            // 124: the game's own object for this entity
	entvars_t v;                    // 128
};

// The engine's globals (172 bytes).
struct globalvars_t
{
	float time;                     // 0: server time, seconds
	float frametime;                // 4: length of the current frame, seconds
	unsigned char reserved8[4];
	string_t mapname;               // 12
	unsigned char reserved16[128];
	int maxClients;                 // 144
	int maxEntities;                // 148
	const char* pStringBase;        // 152: base of every string_t
	unsigned char reserved156[16];
};

// What the engine packs for one entity into one client's update. The
// binding hands it from the engine to the game unread, so the layer leaves
// its content to those two.
struct entity_state_t;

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
