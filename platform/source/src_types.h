#ifndef VRL_SRC_TYPES_H
#define VRL_SRC_TYPES_H

// Basic types and constants of the Source engine (Orange Box "Valve" line,
// 32-bit Linux, GCC's Itanium C++ ABI) as the engine, the game library, the
// hosts and a server plugin exchange them.

#include <stddef.h>
#include <stdint.h>

#define SRC_EXPORT extern "C" __attribute__((visibility("default")))

// Interface versions.
#define INTERFACEVERSION_VENGINESERVER "VEngineServer021"
#define INTERFACEVERSION_SERVERGAMEDLL "ServerGameDLL005"
#define INTERFACEVERSION_SERVERGAMECLIENTS "ServerGameClients003"
#define INTERFACEVERSION_SERVERGAMEENTS "ServerGameEnts001"
#define INTERFACEVERSION_ENGINETRACE_SERVER "EngineTraceServer003"
#define VMODELINFO_SERVER_INTERFACE_VERSION "VModelInfoServer002"
#define CVAR_INTERFACE_VERSION "VEngineCvar004"
#define INTERFACEVERSION_ISERVERPLUGINHELPERS "ISERVERPLUGINHELPERS001"
#define INTERFACEVERSION_ISERVERPLUGINCALLBACKS "ISERVERPLUGINCALLBACKS002"
#define INTERFACEVERSION_GAMEEVENTSMANAGER2 "GAMEEVENTSMANAGER002"
#define INTERFACEVERSION_PLAYERINFOMANAGER "PlayerInfoManager002"

// Return codes of an interface factory.
enum
{
	IFACE_OK = 0,
	IFACE_FAILED = 1,
};

typedef void* (*CreateInterfaceFn)(const char* name, int* returnCode);
typedef void* (*InstantiateInterfaceFn)();

struct Vector
{
	float x, y, z;
};

struct QAngle
{
	float x, y, z;
};

// Four floats, 16-byte aligned (the ray's vectors).
struct alignas(16) VectorAligned
{
	float x, y, z, w;
};

// A 64-bit account id; what the engine's slot-110 query points to.
struct CSteamID
{
	uint64_t m_unAll64Bits;
};

// An entity handle: entity index in the low 12 bits, serial number above.
struct CBaseEntityHandle
{
	unsigned long m_Index;
};

// A text pointer of the game (server build).
struct string_t
{
	const char* pszValue;
};

class CBaseEntity;
struct edict_t;

// Edict state flags.
enum
{
	FL_EDICT_CHANGED = 1 << 0,
	FL_EDICT_FREE = 1 << 1,
	FL_EDICT_FULL = 1 << 2,
	FL_EDICT_ALWAYS = 1 << 3,
	FL_EDICT_DONTSEND = 1 << 4,
	FL_EDICT_PVSCHECK = 1 << 5,
};

// Contents bits and the solid mask of traces.
enum
{
	CONTENTS_SOLID = 0x1,
	CONTENTS_WINDOW = 0x2,
	CONTENTS_GRATE = 0x8,
	CONTENTS_MOVEABLE = 0x4000,
	CONTENTS_MONSTER = 0x2000000,
	MASK_SOLID = CONTENTS_SOLID | CONTENTS_MOVEABLE | CONTENTS_WINDOW | CONTENTS_MONSTER | CONTENTS_GRATE, // 0x200400B
};

// Console variable and command flags.
enum
{
	FCVAR_NONE = 0,
	FCVAR_UNREGISTERED = 1 << 0,
	FCVAR_GAMEDLL = 1 << 2,
	FCVAR_PROTECTED = 1 << 5,
	FCVAR_NOTIFY = 1 << 8,
	FCVAR_NEVER_AS_STRING = 1 << 12,
	FCVAR_REPLICATED = 1 << 13,
};

// How a client answered a cvar query.
enum EQueryCvarValueStatus
{
	eQueryCvarValueStatus_ValueIntact = 0,
	eQueryCvarValueStatus_CvarNotFound = 1,
	eQueryCvarValueStatus_NotACvar = 2,       // the name is a command
	eQueryCvarValueStatus_CvarProtected = 3,
};

typedef int QueryCvarCookie_t;
enum
{
	InvalidQueryCvarCookie = -1,
};

// What a server-plugin callback tells the engine.
enum PLUGIN_RESULT
{
	PLUGIN_CONTINUE = 0, // go on as usual
	PLUGIN_OVERRIDE = 1,
	PLUGIN_STOP = 2,     // the game does not see the client command
};

// What a trace filter lets the trace test.
enum TraceType_t
{
	TRACE_EVERYTHING = 0,
	TRACE_WORLD_ONLY = 1,
	TRACE_ENTITIES_ONLY = 2,
	TRACE_EVERYTHING_FILTER_PROPS = 3,
};

// Net channel flows.
enum
{
	FLOW_OUTGOING = 0,
	FLOW_INCOMING = 1,
};

// Team numbers, observer mode and solid type values the game uses.
enum
{
	TEAM_UNASSIGNED = 0,
	TEAM_SPECTATOR = 1,
	OBS_MODE_CHASE = 5,
	SOLID_BBOX = 2,
};

// The game's chat user message.
enum
{
	SRC_USERMSG_SAYTEXT = 3,
};

enum
{
	MAX_EDICTS = 2048,
};

#endif
