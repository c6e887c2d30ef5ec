// Metamod's records as Metamod reads them: a field at a wrong offset makes
// Metamod read a wrong text or load time, a getter in a wrong entry is asked
// for the wrong table, and mres written at the wrong place is never seen.

#include "meta_api.h"

#include <gtest/gtest.h>

#include <stddef.h>

#include <type_traits>

// Pins the binary layout and constants that meta_api.h declares, partly while compiling and partly
// when the tests run. The static_asserts stop the build on a wrong table size, member type or enum
// width. Offsets and record sizes go into Field rows instead, which ExpectFields compares at run
// time, so one run can report several mismatches by name. Pointer tables are checked in units of
// pointer size on any target, while the mixed records are checked in bytes on 32-bit x86. The last
// test compares enum values, table counts and the interface version string.
static_assert(sizeof(META_FUNCTIONS) == META_FUNCTIONS_COUNT * sizeof(void*), "eight getters");
static_assert(sizeof(mutil_funcs_t) == MUTIL_FUNCS_COUNT * sizeof(void*), "18 utilities");
static_assert(sizeof(gamedll_funcs_t) == 2 * sizeof(void*), "two tables");
static_assert(offsetof(meta_globals_t, mres) == 0, "mres first");

// What Metamod passes and expects back, entry by entry (all cdecl).
#define MM_TYPE_IS(type, ...) static_assert(std::is_same<type, __VA_ARGS__>::value, #type " has Metamod's arguments")
// The member is named inside decltype, so no object of the record is needed. is_same wants an
// exact match: a differing const, parameter or return type stops the build even where the size and
// offset would still agree.
#define MM_FIELD_IS(record, member, ...) MM_TYPE_IS(decltype(record::member), __VA_ARGS__)

MM_TYPE_IS(META_QUERY_FN, int (*)(const char*, plugin_info_t**, mutil_funcs_t*));
MM_TYPE_IS(META_ATTACH_FN, int (*)(PLUG_LOADTIME, META_FUNCTIONS*, meta_globals_t*, gamedll_funcs_t*));
MM_TYPE_IS(META_DETACH_FN, int (*)(PLUG_LOADTIME, PL_UNLOAD_REASON));
MM_TYPE_IS(plid_t, plugin_info_t*);
// The plain getters take the version as an int, while the "2" and new-DLL getters below take an
// int*. Both forms fill one pointer-sized entry, so the size check cannot tell them apart.
MM_FIELD_IS(META_FUNCTIONS, pfnGetEntityAPI, int (*)(DLL_FUNCTIONS*, int));
MM_FIELD_IS(META_FUNCTIONS, pfnGetEntityAPI_Post, int (*)(DLL_FUNCTIONS*, int));
MM_FIELD_IS(META_FUNCTIONS, pfnGetEntityAPI2, int (*)(DLL_FUNCTIONS*, int*));
MM_FIELD_IS(META_FUNCTIONS, pfnGetEntityAPI2_Post, int (*)(DLL_FUNCTIONS*, int*));
MM_FIELD_IS(META_FUNCTIONS, pfnGetNewDLLFunctions, int (*)(NEW_DLL_FUNCTIONS*, int*));
MM_FIELD_IS(META_FUNCTIONS, pfnGetNewDLLFunctions_Post, int (*)(NEW_DLL_FUNCTIONS*, int*));
MM_FIELD_IS(META_FUNCTIONS, pfnGetEngineFunctions, int (*)(enginefuncs_t*, int*));
MM_FIELD_IS(META_FUNCTIONS, pfnGetEngineFunctions_Post, int (*)(enginefuncs_t*, int*));
MM_FIELD_IS(gamedll_funcs_t, dllapi_table, DLL_FUNCTIONS*);
MM_FIELD_IS(gamedll_funcs_t, newapi_table, NEW_DLL_FUNCTIONS*);
// The four log entries have their signatures checked; the remaining utilities are checked by
// position alone, in g_Entries.
MM_FIELD_IS(mutil_funcs_t, pfnLogConsole, void (*)(plugin_info_t*, const char*, ...));
MM_FIELD_IS(mutil_funcs_t, pfnLogMessage, void (*)(plugin_info_t*, const char*, ...));
MM_FIELD_IS(mutil_funcs_t, pfnLogError, void (*)(plugin_info_t*, const char*, ...));
MM_FIELD_IS(mutil_funcs_t, pfnLogDeveloper, void (*)(plugin_info_t*, const char*, ...));
MM_FIELD_IS(plugin_info_t, ifvers, const char*);
MM_FIELD_IS(plugin_info_t, logtag, const char*);
MM_FIELD_IS(plugin_info_t, loadable, PLUG_LOADTIME);
MM_FIELD_IS(plugin_info_t, unloadable, PLUG_LOADTIME);
MM_FIELD_IS(meta_globals_t, mres, META_RES);
MM_FIELD_IS(meta_globals_t, prev_mres, META_RES);
MM_FIELD_IS(meta_globals_t, status, META_RES);
MM_FIELD_IS(meta_globals_t, orig_ret, void*);
MM_FIELD_IS(meta_globals_t, override_ret, void*);
// The byte offsets below depend on this width: loadable at 28 puts unloadable at 32 only if the
// enum takes 4 bytes.
static_assert(sizeof(PLUG_LOADTIME) == 4 && sizeof(PL_UNLOAD_REASON) == 4 && sizeof(META_RES) == 4,
	"Metamod's enums are 32-bit");

namespace
{
struct Field
{
	const char* pszName;
	// Holds sizeof rather than an offset in rows made by SIZE.
	size_t uOffset;
	size_t uExpected;
};

// AT(META_FUNCTIONS, pfnGetEntityAPI2, P(2)) gives the name "META_FUNCTIONS::pfnGetEntityAPI2",
// its real offset and the expected 2 * sizeof(void*), which is 8 with 4-byte pointers and 16 with
// 8-byte ones.
#define AT(record, member, offset) { #record "::" #member, offsetof(record, member), offset }
#define SIZE(record, size) { "sizeof " #record, sizeof(record), size }
#define P(n) ((n) * sizeof(void*))

// Pointer tables by entry; plugin_info_t and meta_globals_t mix pointers
// with 32-bit enums, so their byte offsets hold on 32-bit x86 only.
const Field g_Entries[] = {
	AT(META_FUNCTIONS, pfnGetEntityAPI, P(0)), AT(META_FUNCTIONS, pfnGetEntityAPI_Post, P(1)),
	AT(META_FUNCTIONS, pfnGetEntityAPI2, P(2)), AT(META_FUNCTIONS, pfnGetEntityAPI2_Post, P(3)),
	AT(META_FUNCTIONS, pfnGetNewDLLFunctions, P(4)), AT(META_FUNCTIONS, pfnGetNewDLLFunctions_Post, P(5)),
	AT(META_FUNCTIONS, pfnGetEngineFunctions, P(6)), AT(META_FUNCTIONS, pfnGetEngineFunctions_Post, P(7)),
	AT(gamedll_funcs_t, dllapi_table, P(0)), AT(gamedll_funcs_t, newapi_table, P(1)),
	AT(mutil_funcs_t, pfnLogConsole, P(0)), AT(mutil_funcs_t, pfnLogMessage, P(1)),
	AT(mutil_funcs_t, pfnLogError, P(2)), AT(mutil_funcs_t, pfnLogDeveloper, P(3)),
	AT(mutil_funcs_t, pfnGetUserMsgID, P(8)), AT(mutil_funcs_t, pfnMakeRequestID, P(16)),
	AT(mutil_funcs_t, pfnGetHookTables, P(17)),
	AT(mutil_funcs_t, pfnCenterSay, P(4)), AT(mutil_funcs_t, pfnCenterSayParms, P(5)),
	AT(mutil_funcs_t, pfnCenterSayVarargs, P(6)), AT(mutil_funcs_t, pfnCallGameEntity, P(7)),
	AT(mutil_funcs_t, pfnGetUserMsgName, P(9)), AT(mutil_funcs_t, pfnGetPluginPath, P(10)),
	AT(mutil_funcs_t, pfnGetGameInfo, P(11)), AT(mutil_funcs_t, pfnLoadPlugin, P(12)),
	AT(mutil_funcs_t, pfnUnloadPlugin, P(13)), AT(mutil_funcs_t, pfnUnloadPluginByHandle, P(14)),
	AT(mutil_funcs_t, pfnIsQueryingClientCvar, P(15)),
};

#if defined(__i386__) || defined(_M_IX86)
// plugin_info_t is seven pointers at 0 to 24 and two enums at 28 and 32, ending at 36. In
// meta_globals_t three enums fill 0 to 11, so orig_ret lands at 12; 8-byte pointers would align it
// to 16. The size rows also catch a member added at the end, which moves no offset.
const Field g_Bytes[] = {
	SIZE(plugin_info_t, 36),
	AT(plugin_info_t, ifvers, 0), AT(plugin_info_t, name, 4), AT(plugin_info_t, version, 8),
	AT(plugin_info_t, date, 12), AT(plugin_info_t, author, 16), AT(plugin_info_t, url, 20),
	AT(plugin_info_t, logtag, 24), AT(plugin_info_t, loadable, 28), AT(plugin_info_t, unloadable, 32),
	SIZE(meta_globals_t, 20),
	AT(meta_globals_t, mres, 0), AT(meta_globals_t, prev_mres, 4), AT(meta_globals_t, status, 8),
	AT(meta_globals_t, orig_ret, 12), AT(meta_globals_t, override_ret, 16),
	SIZE(META_FUNCTIONS, 32), SIZE(gamedll_funcs_t, 8), SIZE(mutil_funcs_t, 72),
};
#endif

// EXPECT_EQ lets the loop go on after a mismatch, so every wrong row is reported with its name.
void ExpectFields(const Field* fields, size_t count)
{
	for (size_t i = 0; i < count; i++)
		EXPECT_EQ(fields[i].uOffset, fields[i].uExpected) << fields[i].pszName;
}
} // namespace

// Each row carries its own expected index, so the order of rows in g_Entries does not matter.
TEST(MetamodLayout, TableEntries)
{
	ExpectFields(g_Entries, sizeof(g_Entries) / sizeof(g_Entries[0]));
}

#if defined(__i386__) || defined(_M_IX86)
// Needs the same condition as g_Bytes, which does not exist on other targets.
TEST(MetamodLayout, RecordOffsetsAndSizes)
{
	ExpectFields(g_Bytes, sizeof(g_Bytes) / sizeof(g_Bytes[0]));
}
#endif

TEST(MetamodLayout, Values)
{
	// The enumerators convert to int here, so values of different enums share one table with the
	// two counts.
	const struct
	{
		const char* pszName;
		int iValue;
		int iExpected;
	} values[] = {
		{ "PT_NEVER", PT_NEVER, 0 }, { "PT_STARTUP", PT_STARTUP, 1 }, { "PT_CHANGELEVEL", PT_CHANGELEVEL, 2 },
		{ "PT_ANYTIME", PT_ANYTIME, 3 }, { "PT_ANYPAUSE", PT_ANYPAUSE, 4 },
		{ "PNL_NULL", PNL_NULL, 0 }, { "PNL_COMMAND", PNL_COMMAND, 3 }, { "PNL_CMD_FORCED", PNL_CMD_FORCED, 4 },
		{ "PNL_RELOAD", PNL_RELOAD, 8 },
		{ "PNL_INI_DELETED", PNL_INI_DELETED, 1 }, { "PNL_FILE_NEWER", PNL_FILE_NEWER, 2 },
		{ "PNL_DELAYED", PNL_DELAYED, 5 }, { "PNL_PLUGIN", PNL_PLUGIN, 6 }, { "PNL_PLG_FORCED", PNL_PLG_FORCED, 7 },
		{ "META_FUNCTIONS_COUNT", META_FUNCTIONS_COUNT, 8 }, { "MUTIL_FUNCS_COUNT", MUTIL_FUNCS_COUNT, 18 },
		{ "MRES_UNSET", MRES_UNSET, 0 }, { "MRES_IGNORED", MRES_IGNORED, 1 }, { "MRES_HANDLED", MRES_HANDLED, 2 },
		{ "MRES_OVERRIDE", MRES_OVERRIDE, 3 }, { "MRES_SUPERCEDE", MRES_SUPERCEDE, 4 },
	};
	for (const auto& v : values)
		EXPECT_EQ(v.iValue, v.iExpected) << v.pszName;
	// Compares the characters, not the pointers, so the whole string must match.
	EXPECT_STREQ(META_INTERFACE_VERSION, "5:13");
}
