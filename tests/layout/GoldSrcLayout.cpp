// The GoldSrc tables must put every entry at the engine's position with the
// engine's arguments, and every record must have the engine's byte offsets
// and size; a slip shifts every later call or makes the binding read the
// wrong bytes. Checked at compile time, and once more as a table at run
// time so a failure names the entry or field.

#include "goldsrc_api.h"

#include <gtest/gtest.h>

#include <type_traits>

// Turns a byte offset into an entry index, which works because each entry is one pointer wide: on
// 32-bit x86 offset 624 gives 624 / 4 = 156, on a 64-bit build 1248 / 8 gives the same. The
// division drops a remainder, so ExpectPositions checks that separately.
#define GS_POS(table, member) (offsetof(table, member) / sizeof(void*))

// The size catches a missing or extra entry anywhere in the table, also among the entries that no
// check below names.
static_assert(sizeof(enginefuncs_t) == GS_ENGINE_FUNCS_COUNT * sizeof(void*), "157 engine entries");
static_assert(sizeof(DLL_FUNCTIONS) == GS_DLL_FUNCS_COUNT * sizeof(void*), "50 game entries");
static_assert(sizeof(NEW_DLL_FUNCTIONS) == GS_NEWDLL_FUNCS_COUNT * sizeof(void*), "5 new game entries");
// Index 156 is 157 - 1, so together with the size check nothing can follow this entry.
static_assert(GS_POS(enginefuncs_t, pfnQueryClientCvarValue2) == 156, "last engine entry");
// An index inside the table catches what the size cannot: one entry missing before it and one too
// many after it leave the size right but move this one.
static_assert(GS_POS(enginefuncs_t, pfnFindEntityByVars) == 73, "entity of variables");
static_assert(GS_POS(DLL_FUNCTIONS, pfnClientConnect) == 15, "connect entry");
static_assert(GS_POS(DLL_FUNCTIONS, pfnAddToFullPack) == 39, "pack entry");
// The last of the five entries, at 5 - 1.
static_assert(GS_POS(NEW_DLL_FUNCTIONS, pfnCvarValue2) == 4, "answer entry");
#if defined(__i386__) || defined(_M_IX86)
// These sizes are literals, so they do not depend on the count constants: if a table and its count
// were wrong by the same amount, the checks above would pass and these would fail. 157 * 4 = 628,
// 50 * 4 = 200 and 5 * 4 = 20.
static_assert(sizeof(enginefuncs_t) == 628, "engine table is 628 bytes on 32-bit x86");
static_assert(sizeof(DLL_FUNCTIONS) == 200, "game table is 200 bytes on 32-bit x86");
static_assert(sizeof(NEW_DLL_FUNCTIONS) == 20, "new game table is 20 bytes on 32-bit x86");
// The records hold pointers, so these sizes are only true where a pointer has 4 bytes. Here 804 is
// 128 bytes before the embedded entvars_t plus its 676, so a change in entvars_t shows up in
// edict_t as well.
static_assert(sizeof(edict_t) == 804, "edict_t is 804 bytes");
// The last field checked by offset, iuser4, ends at 592 + 4 = 596; the 80 bytes after it are
// covered by this size alone.
static_assert(sizeof(entvars_t) == 676, "entvars_t is 676 bytes");
// pStringBase ends at 152 + 4 = 156, so the last 16 bytes are covered by this size alone.
static_assert(sizeof(globalvars_t) == 172, "globalvars_t is 172 bytes");
static_assert(sizeof(TraceResult) == 56, "TraceResult is 56 bytes");
static_assert(sizeof(cvar_t) == 20, "cvar_t is 20 bytes");
#endif

// The arguments each named entry takes and what it gives back.
#define GS_ENTRY_TYPE(table, member, ...) \
	static_assert(std::is_same<decltype(table::member), __VA_ARGS__>::value, #member " has the engine's arguments")

// The type goes in as the variadic tail of the macro, because the commas in its argument list
// would otherwise split it into several macro arguments. is_same wants an exact match: a changed
// return type, a lost const on a pointer target or an int in place of a float stops the build,
// even where a call would still compile through a conversion.
GS_ENTRY_TYPE(enginefuncs_t, pfnTraceLine, void (*)(const float*, const float*, int, edict_t*, TraceResult*));
GS_ENTRY_TYPE(enginefuncs_t, pfnServerCommand, void (*)(const char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnMessageBegin, void (*)(int, int, const float*, edict_t*));
GS_ENTRY_TYPE(enginefuncs_t, pfnMessageEnd, void (*)(void));
GS_ENTRY_TYPE(enginefuncs_t, pfnWriteByte, void (*)(int));
GS_ENTRY_TYPE(enginefuncs_t, pfnWriteChar, void (*)(int));
GS_ENTRY_TYPE(enginefuncs_t, pfnWriteShort, void (*)(int));
GS_ENTRY_TYPE(enginefuncs_t, pfnWriteLong, void (*)(int));
// Angle and coord take a float while the writers before them take an int. A wrong type here would
// compile at the call, with the value silently converted.
GS_ENTRY_TYPE(enginefuncs_t, pfnWriteAngle, void (*)(float));
GS_ENTRY_TYPE(enginefuncs_t, pfnWriteCoord, void (*)(float));
GS_ENTRY_TYPE(enginefuncs_t, pfnWriteString, void (*)(const char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnWriteEntity, void (*)(int));
GS_ENTRY_TYPE(enginefuncs_t, pfnCVarRegister, void (*)(cvar_t*));
GS_ENTRY_TYPE(enginefuncs_t, pfnCVarGetFloat, float (*)(const char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnCVarGetString, const char* (*)(const char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnCVarSetFloat, void (*)(const char*, float));
GS_ENTRY_TYPE(enginefuncs_t, pfnCVarSetString, void (*)(const char*, const char*));
// The trailing ellipsis is part of the type, so a declaration with a fixed argument list does not
// match.
GS_ENTRY_TYPE(enginefuncs_t, pfnAlertMessage, void (*)(int, const char*, ...));
// The size is spelled int32_t, so it is 32 bits wide on every platform.
GS_ENTRY_TYPE(enginefuncs_t, pfnPvAllocEntPrivateData, void* (*)(edict_t*, int32_t));
GS_ENTRY_TYPE(enginefuncs_t, pfnFreeEntPrivateData, void (*)(edict_t*));
GS_ENTRY_TYPE(enginefuncs_t, pfnIndexOfEdict, int (*)(const edict_t*));
GS_ENTRY_TYPE(enginefuncs_t, pfnPEntityOfEntIndex, edict_t* (*)(int));
GS_ENTRY_TYPE(enginefuncs_t, pfnFindEntityByVars, edict_t* (*)(entvars_t*));
GS_ENTRY_TYPE(enginefuncs_t, pfnClientPrintf, void (*)(edict_t*, int, const char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnServerPrint, void (*)(const char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnCmd_Args, const char* (*)(void));
GS_ENTRY_TYPE(enginefuncs_t, pfnCmd_Argv, const char* (*)(int));
GS_ENTRY_TYPE(enginefuncs_t, pfnCmd_Argc, int (*)(void));
GS_ENTRY_TYPE(enginefuncs_t, pfnGetGameDir, void (*)(char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnGetInfoKeyBuffer, char* (*)(edict_t*));
GS_ENTRY_TYPE(enginefuncs_t, pfnInfoKeyValue, char* (*)(char*, const char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnGetPlayerUserId, int (*)(edict_t*));
GS_ENTRY_TYPE(enginefuncs_t, pfnIsDedicatedServer, int (*)(void));
GS_ENTRY_TYPE(enginefuncs_t, pfnGetPlayerStats, void (*)(const edict_t*, int*, int*));
// The second argument is itself a function pointer, to a handler that takes nothing and returns
// nothing.
GS_ENTRY_TYPE(enginefuncs_t, pfnAddServerCommand, void (*)(const char*, void (*)(void)));
GS_ENTRY_TYPE(enginefuncs_t, pfnCreateFakeClient, edict_t* (*)(const char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnRegUserMsg, int (*)(const char*, int));
GS_ENTRY_TYPE(enginefuncs_t, pfnGetPlayerAuthId, const char* (*)(edict_t*));
// The two queries differ only in the trailing int, so swapping their declarations keeps the
// table's size and is caught by the types and positions.
GS_ENTRY_TYPE(enginefuncs_t, pfnQueryClientCvarValue, void (*)(const edict_t*, const char*));
GS_ENTRY_TYPE(enginefuncs_t, pfnQueryClientCvarValue2, void (*)(const edict_t*, const char*, int));
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnGameInit, void (*)(void));
// The last argument is a plain char*, unlike the two strings before it: the callee may write
// through it.
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnClientConnect, int (*)(edict_t*, const char*, const char*, char*));
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnClientDisconnect, void (*)(edict_t*));
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnClientPutInServer, void (*)(edict_t*));
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnClientCommand, void (*)(edict_t*));
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnClientUserInfoChanged, void (*)(edict_t*, char*));
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnServerActivate, void (*)(edict_t*, int, int));
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnServerDeactivate, void (*)(void));
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnStartFrame, void (*)(void));
GS_ENTRY_TYPE(DLL_FUNCTIONS, pfnAddToFullPack, int (*)(entity_state_t*, int, edict_t*, edict_t*, int, int, unsigned char*));
GS_ENTRY_TYPE(NEW_DLL_FUNCTIONS, pfnOnFreeEntPrivateData, void (*)(edict_t*));
GS_ENTRY_TYPE(NEW_DLL_FUNCTIONS, pfnGameShutdown, void (*)(void));
GS_ENTRY_TYPE(NEW_DLL_FUNCTIONS, pfnShouldCollide, int (*)(edict_t*, edict_t*));
GS_ENTRY_TYPE(NEW_DLL_FUNCTIONS, pfnCvarValue, void (*)(const edict_t*, const char*));
// Here the int comes second, before the strings, while pfnQueryClientCvarValue2 takes its int
// last.
GS_ENTRY_TYPE(NEW_DLL_FUNCTIONS, pfnCvarValue2, void (*)(const edict_t*, int, const char*, const char*));

// The game library's entry points: GiveFnptrsToDll removes its own two
// arguments on Windows (stdcall); every other entry is cdecl everywhere.
#ifdef _WIN32
static_assert(std::is_same<GiveFnptrsToDllFn, void(__stdcall*)(enginefuncs_t*, globalvars_t*)>::value,
	"GiveFnptrsToDll is stdcall");
// The check above would also pass if __stdcall had no effect and both spellings named one type.
// This one proves that the convention is really part of the pointer type.
static_assert(!std::is_same<GiveFnptrsToDllFn, void (*)(enginefuncs_t*, globalvars_t*)>::value,
	"GiveFnptrsToDll is not cdecl");
#else
static_assert(std::is_same<GiveFnptrsToDllFn, void (*)(enginefuncs_t*, globalvars_t*)>::value,
	"GiveFnptrsToDll is cdecl");
#endif
// The two entity API functions differ only in how the version travels. With the types mixed up,
// the callee would take an address for a version number, or a version number for an address.
static_assert(std::is_same<GetEntityAPIFn, int (*)(DLL_FUNCTIONS*, int)>::value, "version by value");
static_assert(std::is_same<GetEntityAPI2Fn, int (*)(DLL_FUNCTIONS*, int*)>::value, "version by address");
static_assert(std::is_same<GetNewDLLFunctionsFn, int (*)(NEW_DLL_FUNCTIONS*, int*)>::value, "version by address");
static_assert(std::is_same<GetEngineFunctionsFn, int (*)(enginefuncs_t*, int*)>::value, "version by address");
static_assert(std::is_same<EntityFn, void (*)(entvars_t*)>::value, "an entity class takes its variables");

// What each named record field holds: a float read as an int (or the other
// way round) has the right offset and size and still the wrong value.
#define GS_FIELD_IS(record, member, ...) \
	static_assert(std::is_same<std::remove_cv<decltype(record::member)>::type, __VA_ARGS__>::value, \
		#record "::" #member " has the engine's type")

// remove_cv strips const and volatile from the field itself only, so a const field still matches,
// while the const in const char* belongs to the target and must be there.
GS_FIELD_IS(globalvars_t, time, float);
GS_FIELD_IS(globalvars_t, frametime, float);
// A string field in these records is an int, not a pointer: in the HL SDK it is an offset from
// pStringBase. On 32-bit x86 a pointer would have the same 4 bytes, so only the type check tells
// them apart. The same goes for classname, model and netname.
GS_FIELD_IS(globalvars_t, mapname, int);
GS_FIELD_IS(globalvars_t, maxClients, int);
GS_FIELD_IS(globalvars_t, maxEntities, int);
GS_FIELD_IS(globalvars_t, pStringBase, const char*);
GS_FIELD_IS(edict_t, free, int);
GS_FIELD_IS(edict_t, serialnumber, int);
// The element type and the length are both part of the type. 48 shorts make the 96 bytes that
// g_Fields expects.
GS_FIELD_IS(edict_t, leafnums, short[48]);
GS_FIELD_IS(edict_t, freetime, float);
GS_FIELD_IS(edict_t, pvPrivateData, void*);
// The variables are embedded by value, not pointed to, which is why edict_t grows with entvars_t.
GS_FIELD_IS(edict_t, v, entvars_t);
GS_FIELD_IS(entvars_t, classname, int);
// The field must be a true array: a struct of three floats has the same 12 bytes and does not
// match.
GS_FIELD_IS(entvars_t, origin, float[3]);
GS_FIELD_IS(entvars_t, velocity, float[3]);
GS_FIELD_IS(entvars_t, angles, float[3]);
GS_FIELD_IS(entvars_t, v_angle, float[3]);
GS_FIELD_IS(entvars_t, model, int);
GS_FIELD_IS(entvars_t, absmin, float[3]);
GS_FIELD_IS(entvars_t, absmax, float[3]);
GS_FIELD_IS(entvars_t, mins, float[3]);
GS_FIELD_IS(entvars_t, maxs, float[3]);
GS_FIELD_IS(entvars_t, movetype, int);
GS_FIELD_IS(entvars_t, solid, int);
// A float among int neighbours of the same 4 bytes; the offset and size checks cannot see a mix-up
// here.
GS_FIELD_IS(entvars_t, health, float);
GS_FIELD_IS(entvars_t, deadflag, int);
GS_FIELD_IS(entvars_t, view_ofs, float[3]);
GS_FIELD_IS(entvars_t, flags, int);
GS_FIELD_IS(entvars_t, team, int);
GS_FIELD_IS(entvars_t, netname, int);
// Points to an edict_t, the record type that embeds an entvars_t as its v field.
GS_FIELD_IS(entvars_t, pContainingEntity, edict_t*);
GS_FIELD_IS(entvars_t, iuser1, int);
GS_FIELD_IS(entvars_t, iuser2, int);
GS_FIELD_IS(entvars_t, iuser3, int);
GS_FIELD_IS(entvars_t, iuser4, int);
// These four flags are ints, not bools: as 1-byte bools they would pull flFraction from offset 16
// to 4.
GS_FIELD_IS(TraceResult, fAllSolid, int);
GS_FIELD_IS(TraceResult, fStartSolid, int);
GS_FIELD_IS(TraceResult, fInOpen, int);
GS_FIELD_IS(TraceResult, fInWater, int);
GS_FIELD_IS(TraceResult, flFraction, float);
GS_FIELD_IS(TraceResult, vecEndPos, float[3]);
GS_FIELD_IS(TraceResult, flPlaneDist, float);
GS_FIELD_IS(TraceResult, vecPlaneNormal, float[3]);
GS_FIELD_IS(TraceResult, pHit, edict_t*);
GS_FIELD_IS(TraceResult, iHitgroup, int);
GS_FIELD_IS(cvar_t, name, const char*);
GS_FIELD_IS(cvar_t, string, const char*);
GS_FIELD_IS(cvar_t, flags, int);
GS_FIELD_IS(cvar_t, value, float);
// Each record points to another of its own type, so records can be chained in a list.
GS_FIELD_IS(cvar_t, next, cvar_t*);

namespace
{
// One row of a position table. The two numbers are in different units: uOffset is in bytes, as the
// compiler laid the table out, and uExpected is an entry index.
struct Position
{
	// Made from the member's name by the macros below and printed when a check fails, since every
	// row is checked by the same lines.
	const char* pszName;
	size_t uOffset;
	size_t uExpected;
};

// One macro for each table type, since offsetof needs the type. ENG(pfnTraceLine, 31) becomes {
// "pfnTraceLine", offsetof(enginefuncs_t, pfnTraceLine), 31 }, so the name and the offset cannot
// come from different members.
#define ENG(member, pos) { #member, offsetof(enginefuncs_t, member), pos }
#define DLL(member, pos) { #member, offsetof(DLL_FUNCTIONS, member), pos }
#define NEW(member, pos) { #member, offsetof(NEW_DLL_FUNCTIONS, member), pos }

// Every entry the layer names, at the engine's position.
const Position g_EnginePositions[] = {
	ENG(pfnTraceLine, 31), ENG(pfnServerCommand, 39),
	ENG(pfnMessageBegin, 46), ENG(pfnMessageEnd, 47), ENG(pfnWriteByte, 48), ENG(pfnWriteChar, 49),
	ENG(pfnWriteShort, 50), ENG(pfnWriteLong, 51), ENG(pfnWriteAngle, 52), ENG(pfnWriteCoord, 53),
	ENG(pfnWriteString, 54), ENG(pfnWriteEntity, 55),
	ENG(pfnCVarRegister, 56), ENG(pfnCVarGetFloat, 57), ENG(pfnCVarGetString, 58),
	ENG(pfnCVarSetFloat, 59), ENG(pfnCVarSetString, 60), ENG(pfnAlertMessage, 61),
	ENG(pfnPvAllocEntPrivateData, 63), ENG(pfnFreeEntPrivateData, 65),
	ENG(pfnIndexOfEdict, 71), ENG(pfnPEntityOfEntIndex, 72), ENG(pfnFindEntityByVars, 73),
	ENG(pfnRegUserMsg, 75),
	ENG(pfnClientPrintf, 80), ENG(pfnServerPrint, 81),
	ENG(pfnCmd_Args, 82), ENG(pfnCmd_Argv, 83), ENG(pfnCmd_Argc, 84),
	ENG(pfnGetGameDir, 99), ENG(pfnCreateFakeClient, 103), ENG(pfnGetInfoKeyBuffer, 106),
	ENG(pfnInfoKeyValue, 107), ENG(pfnGetPlayerUserId, 113), ENG(pfnIsDedicatedServer, 115),
	ENG(pfnGetPlayerStats, 139), ENG(pfnAddServerCommand, 140), ENG(pfnGetPlayerAuthId, 143),
	ENG(pfnQueryClientCvarValue, 155), ENG(pfnQueryClientCvarValue2, 156),
};

// Holds rows of two tables. That works because each row carries an offset within its own table, so
// the expected index starts again at 0 with the first NEW row.
const Position g_GamePositions[] = {
	DLL(pfnGameInit, 0), DLL(pfnClientConnect, 15), DLL(pfnClientDisconnect, 16),
	DLL(pfnClientPutInServer, 18), DLL(pfnClientCommand, 19), DLL(pfnClientUserInfoChanged, 20),
	DLL(pfnServerActivate, 21), DLL(pfnServerDeactivate, 22), DLL(pfnStartFrame, 25),
	DLL(pfnAddToFullPack, 39),
	NEW(pfnOnFreeEntPrivateData, 0), NEW(pfnGameShutdown, 1), NEW(pfnShouldCollide, 2),
	NEW(pfnCvarValue, 3), NEW(pfnCvarValue2, 4),
};

// Checks each row and goes on after a failure, because EXPECT_EQ does not end the test. One
// slipped entry therefore reports itself and the named entries it shifted; the first name reported
// is the place to look.
void ExpectPositions(const Position* table, size_t count)
{
	for (size_t i = 0; i < count; i++)
	{
		// Without this a misaligned entry could pass the next check: on 32-bit x86 an offset of 62
		// divides down to 15, just as the right offset of 60 does.
		EXPECT_EQ(table[i].uOffset % sizeof(void*), 0u) << table[i].pszName;
		EXPECT_EQ(table[i].uOffset / sizeof(void*), table[i].uExpected) << table[i].pszName;
#if defined(__i386__) || defined(_M_IX86)
		// Uses a literal 4 instead of sizeof(void*), so the byte offset itself is pinned: entry 39
		// must be at 156.
		EXPECT_EQ(table[i].uOffset, table[i].uExpected * 4) << table[i].pszName;
#endif
	}
}

#if defined(__i386__) || defined(_M_IX86)
// One row of the record table. Unlike Position, both expected numbers are in bytes, and they hold
// for 32-bit x86 only, so the struct, its table and its test share one condition.
struct Field
{
	const char* pszName;
	size_t uOffset;
	// Needed beside the offset: a field that is too short but followed by padding leaves every
	// later offset right.
	size_t uSize;
	size_t uExpectedOffset;
	size_t uExpectedSize;
};

// sizeof(record::member) needs no object, since the operand is never evaluated. FIELD(edict_t, v,
// 128, 676) checks that v starts at byte 128 and takes 676 bytes.
#define FIELD(record, member, offset, size) { #record "::" #member, offsetof(record, member), sizeof(record::member), offset, size }
// Puts a whole record into the same row type. Both offsets are 0, so that comparison holds by
// itself and only the size is tested.
#define RECORD(record, size) { #record, 0, sizeof(record), 0, size }

// Byte offsets and sizes of every named field, and each record's size, as
// the engine has them on 32-bit x86.
const Field g_Fields[] = {
	RECORD(edict_t, 804),
	FIELD(edict_t, free, 0, 4), FIELD(edict_t, serialnumber, 4, 4), FIELD(edict_t, area, 8, 8),
	FIELD(edict_t, headnode, 16, 4), FIELD(edict_t, num_leafs, 20, 4), FIELD(edict_t, leafnums, 24, 96),
	FIELD(edict_t, freetime, 120, 4), FIELD(edict_t, pvPrivateData, 124, 4), FIELD(edict_t, v, 128, 676),

	RECORD(entvars_t, 676),
	FIELD(entvars_t, classname, 0, 4), FIELD(entvars_t, origin, 8, 12), FIELD(entvars_t, velocity, 32, 12),
	FIELD(entvars_t, angles, 80, 12), FIELD(entvars_t, v_angle, 116, 12), FIELD(entvars_t, model, 184, 4),
	FIELD(entvars_t, absmin, 196, 12), FIELD(entvars_t, absmax, 208, 12),
	FIELD(entvars_t, mins, 220, 12), FIELD(entvars_t, maxs, 232, 12),
	FIELD(entvars_t, movetype, 264, 4), FIELD(entvars_t, solid, 268, 4), FIELD(entvars_t, health, 352, 4),
	FIELD(entvars_t, deadflag, 368, 4), FIELD(entvars_t, view_ofs, 372, 12), FIELD(entvars_t, flags, 420, 4),
	FIELD(entvars_t, team, 428, 4), FIELD(entvars_t, netname, 464, 4),
	FIELD(entvars_t, pContainingEntity, 520, 4),
	FIELD(entvars_t, iuser1, 580, 4), FIELD(entvars_t, iuser2, 584, 4),
	FIELD(entvars_t, iuser3, 588, 4), FIELD(entvars_t, iuser4, 592, 4),

	RECORD(globalvars_t, 172),
	FIELD(globalvars_t, time, 0, 4), FIELD(globalvars_t, frametime, 4, 4), FIELD(globalvars_t, mapname, 12, 4),
	FIELD(globalvars_t, maxClients, 144, 4), FIELD(globalvars_t, maxEntities, 148, 4),
	FIELD(globalvars_t, pStringBase, 152, 4),

	RECORD(TraceResult, 56),
	FIELD(TraceResult, fAllSolid, 0, 4), FIELD(TraceResult, fStartSolid, 4, 4), FIELD(TraceResult, fInOpen, 8, 4),
	FIELD(TraceResult, fInWater, 12, 4), FIELD(TraceResult, flFraction, 16, 4), FIELD(TraceResult, vecEndPos, 20, 12),
	FIELD(TraceResult, flPlaneDist, 32, 4), FIELD(TraceResult, vecPlaneNormal, 36, 12),
	FIELD(TraceResult, pHit, 48, 4), FIELD(TraceResult, iHitgroup, 52, 4),

	RECORD(cvar_t, 20),
	FIELD(cvar_t, name, 0, 4), FIELD(cvar_t, string, 4, 4), FIELD(cvar_t, flags, 8, 4),
	FIELD(cvar_t, value, 12, 4), FIELD(cvar_t, next, 16, 4),
};
#endif
} // namespace

TEST(GoldSrcLayout, EngineTablePositions)
{
	// The count is taken from the array, so a new row is checked without any other change. It has
	// to be worked out here, because the function gets a plain pointer that no longer knows the
	// length.
	ExpectPositions(g_EnginePositions, sizeof(g_EnginePositions) / sizeof(g_EnginePositions[0]));
}

TEST(GoldSrcLayout, GameTablePositions)
{
	ExpectPositions(g_GamePositions, sizeof(g_GamePositions) / sizeof(g_GamePositions[0]));
}

#if defined(__i386__) || defined(_M_IX86)
// Offset and size are compared apart, so the output tells a moved field from one of the wrong
// width. Two swapped fields of equal size are caught by the offset.
TEST(GoldSrcLayout, RecordOffsetsAndSizes)
{
	for (const Field& field : g_Fields)
	{
		EXPECT_EQ(field.uOffset, field.uExpectedOffset) << field.pszName;
		EXPECT_EQ(field.uSize, field.uExpectedSize) << field.pszName;
	}
}
#endif

// Pins the values of single constants at run time. EXPECT_EQ prints the expression and its value,
// so the rows need no names of their own.
TEST(GoldSrcLayout, Constants)
{
	EXPECT_EQ(GS_ENGINE_INTERFACE_VERSION, 138);
	EXPECT_EQ(GS_DLL_INTERFACE_VERSION, 140);
	EXPECT_EQ(GS_NEWDLL_INTERFACE_VERSION, 1);
	EXPECT_EQ(ignore_monsters, 1);
	// The alert kinds run from 0 to 5 without a gap, so an enumerator put in or left out shifts
	// those after it.
	EXPECT_EQ(at_notice, 0);
	EXPECT_EQ(at_console, 1);
	EXPECT_EQ(at_aiconsole, 2);
	EXPECT_EQ(at_warning, 3);
	EXPECT_EQ(at_error, 4);
	EXPECT_EQ(at_logged, 5);
	EXPECT_EQ(dont_ignore_monsters, 0);
	EXPECT_EQ(print_console, 0);
	EXPECT_EQ(print_chat, 2);
	EXPECT_EQ(MSG_ONE, 1);
	EXPECT_EQ(MSG_ALL, 2);
	// 4 | 64 = 68. The two flags are also checked one by one in NamedValues.
	EXPECT_EQ(FCVAR_SERVER | FCVAR_SPONLY, 68);
	// 1 << 26 is 0x4000000, the form in which NamedValues expects the same flag.
	EXPECT_EQ(FL_SPECTATOR, 1 << 26);
	EXPECT_EQ(SOLID_NOT, 0);
	EXPECT_EQ(SOLID_SLIDEBOX, 3);
	EXPECT_EQ(SOLID_BSP, 4);
	EXPECT_EQ(DEAD_NO, 0);
	EXPECT_EQ(DEAD_DYING, 1);
	EXPECT_EQ(DEAD_DEAD, 2);
	EXPECT_EQ(HUD_PRINTTALK, 3);
	EXPECT_EQ(GS_MSG_TEXT, 77);
	EXPECT_EQ(GS_MSG_SCREENFADE, 98);
	EXPECT_EQ(GS_SCREENFADE_UNITS, 4096);
#ifdef _WIN32
	// The offset depends on the platform: 456 here and 476 elsewhere, 20 bytes apart. A build sees
	// only its own branch, so NamedValues checks both platform constants in every build.
	EXPECT_EQ(GS_TEAM_OFFSET, 456);
#else
	EXPECT_EQ(GS_TEAM_OFFSET, 476);
#endif
}

// Counts, versions and numbers the layer names, each as its own value:
// a combined check such as the sum of two flags lets a swap through.
TEST(GoldSrcLayout, NamedValues)
{
	// The rows need no type name, as the loop below takes them with auto. A new constant needs
	// only a row here.
	const struct
	{
		const char* pszName;
		// long has at least 32 bits, enough for the largest value in the table, 0x4000000.
		long lValue;
		long lExpected;
	} values[] = {
		{ "GS_ENGINE_FUNCS_COUNT", GS_ENGINE_FUNCS_COUNT, 157 },
		{ "GS_DLL_FUNCS_COUNT", GS_DLL_FUNCS_COUNT, 50 },
		{ "GS_NEWDLL_FUNCS_COUNT", GS_NEWDLL_FUNCS_COUNT, 5 },
		{ "MSG_BROADCAST", MSG_BROADCAST, 0 },
		{ "FCVAR_SERVER", FCVAR_SERVER, 4 },
		{ "FCVAR_SPONLY", FCVAR_SPONLY, 64 },
		// The other destinations as the HL SDK's common/const.h numbers them.
		{ "MSG_INIT", MSG_INIT, 3 },
		{ "MSG_PVS", MSG_PVS, 4 },
		{ "MSG_PAS", MSG_PAS, 5 },
		{ "MSG_PVS_R", MSG_PVS_R, 6 },
		{ "MSG_PAS_R", MSG_PAS_R, 7 },
		{ "MSG_ONE_UNRELIABLE", MSG_ONE_UNRELIABLE, 8 },
		{ "MSG_SPEC", MSG_SPEC, 9 },
		{ "FL_CLIENT", FL_CLIENT, 0x8 },
		{ "FL_FAKECLIENT", FL_FAKECLIENT, 0x2000 },
		{ "FL_SPECTATOR", FL_SPECTATOR, 0x4000000 },
		{ "GS_MAX_ENT_LEAFS", GS_MAX_ENT_LEAFS, 48 },
		{ "GS_TEAM_OFFSET_LINUX", GS_TEAM_OFFSET_LINUX, 476 },
		{ "GS_TEAM_OFFSET_WIN32", GS_TEAM_OFFSET_WIN32, 456 },
	};
	for (const auto& v : values)
		EXPECT_EQ(v.lValue, v.lExpected) << v.pszName;
}
