// The plugin's entry points as Metamod calls them, on the library alone:
// what Meta_Query hands out, what Meta_Attach refuses and fills, which
// entries the getters fill, and the result every hook leaves before the
// core has started.

#include "SimEntryCall.h"
#include "Version.h"
#include "meta_api.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace
{
// Both recorders append here, so alerts and logged errors share one list in the order they came.
// SetUp empties it; tests compare the whole list, so one extra line from the plugin fails them.
std::vector<std::string> g_Log;

// Takes the place of the engine's pfnAlertMessage. The alert type is dropped and the text is kept
// as sent, so expected alert lines carry their own "\n". vsnprintf cuts text at 511 characters.
void RecordAlert(int, const char* fmt, ...)
{
	char text[512];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(text, sizeof(text), fmt, ap);
	va_end(ap);
	g_Log.push_back(text);
}

// Takes the place of Metamod's pfnLogError and puts the caller's tag in front: logtag "[VRL]"
// gives "[VRL] ERROR: Meta_Attach called with null pMGlobals". No newline is added, and a null
// plid or logtag shows as "?".
void RecordLogError(plid_t plid, const char* fmt, ...)
{
	char text[512];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(text, sizeof(text), fmt, ap);
	va_end(ap);
	g_Log.push_back(std::string(plid && plid->logtag ? plid->logtag : "?") + " ERROR: " + text);
}

// Looks up an export and copies the pointer's bytes into the wanted type, which avoids a cast
// between unrelated function types. A missing export comes back as null.
template <typename Fn>
Fn Entry(HMODULE library, const char* name)
{
	FARPROC proc = GetProcAddress(library, name);
	Fn fn;
	memcpy(&fn, &proc, sizeof(fn));
	return fn;
}

// Turns a function pointer of whatever type into a plain address, so that pointers of different
// types can be compared and gtest can print them.
template <typename Fn>
const void* Address(Fn fn)
{
	const void* address;
	memcpy(&address, &fn, sizeof(address));
	return address;
}

// The entries of a table of count pointers that are not null.
std::vector<int> Filled(const void* table, int count)
{
	std::vector<int> entries;
	for (int i = 0; i < count; i++)
	{
		void* entry;
		// Reads the table as a plain array of pointers, so it suits structs made of pointers
		// alone. The index i is the entry number the expected lists use.
		memcpy(&entry, static_cast<const char*>(table) + i * sizeof(void*), sizeof(entry));
		if (entry)
			entries.push_back(i);
	}
	return entries;
}

// Each test loads the plugin itself and plays Metamod's part with its own zeroed tables. The
// plugin may keep pointers to these members, so they must outlive its use, which ends with
// TearDown.
class MetaEntryTest : public ::testing::Test
{
protected:
	HMODULE m_hPlugin = nullptr;
	enginefuncs_t m_Engine;
	globalvars_t m_Globals;
	mutil_funcs_t m_Util;
	meta_globals_t m_Meta;
	gamedll_funcs_t m_GameFuncs;

	void SetUp() override
	{
		g_Log.clear();
		memset(&m_Engine, 0, sizeof(m_Engine));
		memset(&m_Globals, 0, sizeof(m_Globals));
		memset(&m_Util, 0, sizeof(m_Util));
		memset(&m_Meta, 0, sizeof(m_Meta));
		memset(&m_GameFuncs, 0, sizeof(m_GameFuncs));
		m_Engine.pfnAlertMessage = RecordAlert;
		m_Util.pfnLogError = RecordLogError;
		m_hPlugin = LoadLibraryA(VRL_MM_PLUGIN);
		// A failure here skips the test body, but TearDown still runs, hence its null check.
		ASSERT_NE(m_hPlugin, nullptr) << VRL_MM_PLUGIN;
	}

	void TearDown() override
	{
		if (m_hPlugin)
			FreeLibrary(m_hPlugin);
	}

	// Metamod's order: GiveFnptrsToDll, Meta_Query, Meta_Attach.
	void Attach(META_FUNCTIONS* functions)
	{
		Entry<GiveFnptrsToDllFn>(m_hPlugin, "GiveFnptrsToDll")(&m_Engine, &m_Globals);
		plugin_info_t* info = nullptr;
		ASSERT_EQ(Entry<META_QUERY_FN>(m_hPlugin, "Meta_Query")(META_INTERFACE_VERSION, &info, &m_Util), 1);
		ASSERT_EQ(Entry<META_ATTACH_FN>(m_hPlugin, "Meta_Attach")(PT_ANYTIME, functions, &m_Meta, &m_GameFuncs), 1);
	}
};
} // namespace

TEST_F(MetaEntryTest, GiveFnptrsToDllCopiesTheTableAndChangesNothing)
{
	enginefuncs_t table, before;
	// Byte i is i * 7 + 1 modulo 256: 1, 8, 15 and so on, with 37 wrapping to 4. As 7 is odd, 256
	// bytes pass before the pattern repeats, so a changed or shifted byte shows. The entries are
	// no real functions, so the export must not call through them.
	for (size_t i = 0; i < sizeof(table); i++)
		reinterpret_cast<unsigned char*>(&table)[i] = static_cast<unsigned char>(i * 7 + 1);
	before = table;
	GiveFnptrsToDllFn give = Entry<GiveFnptrsToDllFn>(m_hPlugin, "GiveFnptrsToDll");
	ASSERT_NE(give, nullptr);
	EXPECT_EQ(Address(give), Address(GetProcAddress(m_hPlugin, MAKEINTRESOURCEA(1)))) << "ordinal 1";
	EXPECT_EQ(SimCallGiveFnptrs(give, &table, &m_Globals), SIM_GIVEFNPTRS_STACK_MOVE) << "Windows calling convention";
	EXPECT_EQ(memcmp(&table, &before, sizeof(table)), 0);
}

TEST_F(MetaEntryTest, MetaQueryGivesTheSameRecordForAnyVersion)
{
	META_QUERY_FN query = Entry<META_QUERY_FN>(m_hPlugin, "Meta_Query");
	ASSERT_NE(query, nullptr);
	plugin_info_t* first = nullptr;
	for (const char* version : { "5:13", "5:0", "4:1", "", "not a version" })
	{
		SCOPED_TRACE(version);
		plugin_info_t* info = nullptr;
		EXPECT_EQ(query(version, &info, &m_Util), 1);
		ASSERT_NE(info, nullptr);
		if (!first)
			first = info;
		// Compares addresses, not contents: every call must hand out one and the same record.
		EXPECT_EQ(info, first);
	}
	EXPECT_STREQ(first->ifvers, "5:13");
	EXPECT_STREQ(first->name, "Vorlin");
	EXPECT_STREQ(first->version, VRL_VERSION);
	EXPECT_STREQ(first->author, VRL_AUTHOR_TEXT);
	EXPECT_STREQ(first->url, VRL_URL_TEXT);
	EXPECT_STREQ(first->logtag, "[VRL]");
	// The form of the compiler's __DATE__, where a day below 10 is padded with a space.
	// regex_match must cover the whole string.
	EXPECT_TRUE(std::regex_match(first->date, std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4}")))
		<< first->date;
	EXPECT_EQ(first->loadable, PT_ANYPAUSE);
	// Metamod checks this field for pausing too. PT_ANYTIME permits an unload in the middle of a
	// map but not a pause, which is why the host answers "pause" with "allowed=anytime".
	EXPECT_EQ(first->unloadable, PT_ANYTIME);
}

TEST_F(MetaEntryTest, MetaAttachRefusesNullsAndFillsThreeGetters)
{
	Entry<GiveFnptrsToDllFn>(m_hPlugin, "GiveFnptrsToDll")(&m_Engine, &m_Globals);
	plugin_info_t* info = nullptr;
	// Must come before Meta_Attach: m_Util, handed over here, carries the pfnLogError through
	// which the refusals below reach g_Log.
	ASSERT_EQ(Entry<META_QUERY_FN>(m_hPlugin, "Meta_Query")(META_INTERFACE_VERSION, &info, &m_Util), 1);
	META_ATTACH_FN attach = Entry<META_ATTACH_FN>(m_hPlugin, "Meta_Attach");
	META_FUNCTIONS functions;
	// A non-zero fill, so an entry Meta_Attach left untouched would count as filled. The list 2,
	// 4, 6 below thus also proves that it sets the others to null.
	memset(&functions, 0x5a, sizeof(functions));

	EXPECT_EQ(attach(PT_ANYTIME, &functions, nullptr, &m_GameFuncs), 0);
	EXPECT_EQ(attach(PT_ANYTIME, nullptr, &m_Meta, &m_GameFuncs), 0);
	EXPECT_EQ(g_Log, (std::vector<std::string>{ "[VRL] ERROR: Meta_Attach called with null pMGlobals",
		"[VRL] ERROR: Meta_Attach called with null pFunctionTable" }));

	// The two refusals before it must not spoil a later proper attach. Entry 3, for
	// GetEntityAPI2_Post, stays null although the library exports that function.
	ASSERT_EQ(attach(PT_STARTUP, &functions, &m_Meta, &m_GameFuncs), 1);
	EXPECT_EQ(Filled(&functions, META_FUNCTIONS_COUNT), (std::vector<int>{ 2, 4, 6 }));
	EXPECT_EQ(Address(functions.pfnGetEntityAPI2), Address(GetProcAddress(m_hPlugin, "GetEntityAPI2")));
	EXPECT_EQ(Address(functions.pfnGetNewDLLFunctions), Address(GetProcAddress(m_hPlugin, "GetNewDLLFunctions")));
	EXPECT_EQ(Address(functions.pfnGetEngineFunctions), Address(GetProcAddress(m_hPlugin, "GetEngineFunctions")));

	META_DETACH_FN detach = Entry<META_DETACH_FN>(m_hPlugin, "Meta_Detach");
	// Detaching is agreed to whatever the phase or reason, even with values outside both enums.
	EXPECT_EQ(detach(PT_ANYTIME, PNL_COMMAND), 1);
	EXPECT_EQ(detach(PT_NEVER, PNL_NULL), 1);
	EXPECT_EQ(detach(static_cast<PLUG_LOADTIME>(99), static_cast<PL_UNLOAD_REASON>(-1)), 1);
}

TEST_F(MetaEntryTest, GettersFillOnlyTheHookedEntries)
{
	META_FUNCTIONS functions;
	Attach(&functions);
	DLL_FUNCTIONS dll;
	NEW_DLL_FUNCTIONS newDll;
	enginefuncs_t engine;
	int version;

	memset(&dll, 0, sizeof(dll));
	version = GS_DLL_INTERFACE_VERSION;
	ASSERT_EQ(functions.pfnGetEntityAPI2(&dll, &version), 1);
	// Positions in DLL_FUNCTIONS: 16 disconnect, 18 put in server, 19 client command, 21 server
	// activate, 25 start frame, 39 AddToFullPack. Adding or dropping a hook means changing this
	// list.
	EXPECT_EQ(Filled(&dll, GS_DLL_FUNCS_COUNT), (std::vector<int>{ 16, 18, 19, 21, 25, 39 }));
	DLL_FUNCTIONS byValue;
	memset(&byValue, 0, sizeof(byValue));
	// The older export takes the version by value and must fill a table identical byte for byte.
	ASSERT_EQ(Entry<GetEntityAPIFn>(m_hPlugin, "GetEntityAPI")(&byValue, GS_DLL_INTERFACE_VERSION), 1);
	EXPECT_EQ(memcmp(&byValue, &dll, sizeof(dll)), 0);
	// Without this, the entries of the call before could show up in the list for the post table.
	memset(&byValue, 0, sizeof(byValue));
	ASSERT_EQ(Entry<GetEntityAPI2Fn>(m_hPlugin, "GetEntityAPI2_Post")(&byValue, &version), 1);
	EXPECT_EQ(Filled(&byValue, GS_DLL_FUNCS_COUNT), (std::vector<int>{ 18 }));

	// Filled with non-zero bytes to show that this getter clears all entries but its own, number
	// 4, pfnCvarValue2.
	memset(&newDll, 0x33, sizeof(newDll));
	// A version that matches nothing: this getter accepts it and leaves it as it was, while the
	// other two refuse a mismatch and write back their own.
	version = 77;
	ASSERT_EQ(functions.pfnGetNewDLLFunctions(&newDll, &version), 1);
	EXPECT_EQ(Filled(&newDll, GS_NEWDLL_FUNCS_COUNT), (std::vector<int>{ 4 }));
	EXPECT_EQ(version, 77);

	memset(&engine, 0, sizeof(engine));
	version = GS_ENGINE_INTERFACE_VERSION;
	ASSERT_EQ(functions.pfnGetEngineFunctions(&engine, &version), 1);
	// The engine's message group without a gap: begin, end and the eight writers.
	EXPECT_EQ(Filled(&engine, GS_ENGINE_FUNCS_COUNT), (std::vector<int>{ 46, 47, 48, 49, 50, 51, 52, 53, 54, 55 }));
	EXPECT_TRUE(g_Log.empty());
}

TEST_F(MetaEntryTest, GettersRefuseWrongVersionsAndNullTables)
{
	META_FUNCTIONS functions;
	Attach(&functions);
	DLL_FUNCTIONS dll;
	memset(&dll, 0, sizeof(dll));
	enginefuncs_t engine;
	memset(&engine, 0, sizeof(engine));

	// One below the plugin's 140. On a mismatch the getter returns 0 and stores 140 in version, so
	// the caller learns what was wanted.
	int version = 139;
	EXPECT_EQ(functions.pfnGetEntityAPI2(&dll, &version), 0);
	EXPECT_EQ(version, GS_DLL_INTERFACE_VERSION);
	version = GS_DLL_INTERFACE_VERSION;
	EXPECT_EQ(functions.pfnGetEntityAPI2(nullptr, &version), 0);
	EXPECT_EQ(Entry<GetEntityAPIFn>(m_hPlugin, "GetEntityAPI")(&dll, 139), 0);
	EXPECT_EQ(Entry<GetEntityAPIFn>(m_hPlugin, "GetEntityAPI")(nullptr, GS_DLL_INTERFACE_VERSION), 0);
	version = 1;
	EXPECT_EQ(functions.pfnGetEngineFunctions(&engine, &version), 0);
	EXPECT_EQ(version, GS_ENGINE_INTERFACE_VERSION);
	// Both tables were zeroed before the calls, so empty lists show that a refused getter writes
	// no entry.
	EXPECT_EQ(Filled(&dll, GS_DLL_FUNCS_COUNT), std::vector<int>());
	EXPECT_EQ(Filled(&engine, GS_ENGINE_FUNCS_COUNT), std::vector<int>());
	// Five calls were refused but three lines are expected: the two GetEntityAPI refusals are
	// silent.
	EXPECT_EQ(g_Log, (std::vector<std::string>{ "GetEntityAPI2 version mismatch; requested=139 ours=140\n",
		"GetEntityAPI2 called with null pFunctionTable\n",
		"GetEngineFunctions version mismatch; requested=1 ours=138\n" }));
}

// Before the first map start the core does not exist; every hook still
// leaves its one result, and none reaches the engine.
TEST_F(MetaEntryTest, EveryHookLeavesItsResultBeforeTheCoreStarts)
{
	META_FUNCTIONS functions;
	Attach(&functions);
	DLL_FUNCTIONS dll;
	NEW_DLL_FUNCTIONS newDll;
	enginefuncs_t engine;
	memset(&dll, 0, sizeof(dll));
	memset(&newDll, 0, sizeof(newDll));
	memset(&engine, 0, sizeof(engine));
	int version = GS_DLL_INTERFACE_VERSION;
	ASSERT_EQ(functions.pfnGetEntityAPI2(&dll, &version), 1);
	ASSERT_EQ(functions.pfnGetNewDLLFunctions(&newDll, &version), 1);
	version = GS_ENGINE_INTERFACE_VERSION;
	ASSERT_EQ(functions.pfnGetEngineFunctions(&engine, &version), 1);

	// Element 0 stands for the world and e + 1 for the player in slot 1; both are blank.
	edict_t edicts[2];
	memset(edicts, 0, sizeof(edicts));
	// The calls are lambdas without captures, so they convert to plain function pointers and get
	// all they use as arguments. eResult is what the hook must leave in m_Meta.mres.
	struct Case
	{
		const char* pszName;
		void (*pfnCall)(const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t&, edict_t*);
		META_RES eResult;
	};
	// Order matters: the rows from "screen fade begin" to "screen fade end" form one message,
	// opened, written and closed. The cvar answers are superseded even without an edict, so
	// Metamod would not pass them to the game; the other rows let the call go on.
	const Case cases[] = {
		{ "put in server without an edict", [](const DLL_FUNCTIONS& d, const NEW_DLL_FUNCTIONS&, const enginefuncs_t&, edict_t*) { d.pfnClientPutInServer(nullptr); }, MRES_IGNORED },
		{ "command without an edict", [](const DLL_FUNCTIONS& d, const NEW_DLL_FUNCTIONS&, const enginefuncs_t&, edict_t*) { d.pfnClientCommand(nullptr); }, MRES_IGNORED },
		{ "command", [](const DLL_FUNCTIONS& d, const NEW_DLL_FUNCTIONS&, const enginefuncs_t&, edict_t* e) { d.pfnClientCommand(e + 1); }, MRES_IGNORED },
		{ "disconnect", [](const DLL_FUNCTIONS& d, const NEW_DLL_FUNCTIONS&, const enginefuncs_t&, edict_t* e) { d.pfnClientDisconnect(e + 1); }, MRES_IGNORED },
		{ "frame", [](const DLL_FUNCTIONS& d, const NEW_DLL_FUNCTIONS&, const enginefuncs_t&, edict_t*) { d.pfnStartFrame(); }, MRES_IGNORED },
		{ "player entity", [](const DLL_FUNCTIONS& d, const NEW_DLL_FUNCTIONS&, const enginefuncs_t&, edict_t* e) { EXPECT_EQ(d.pfnAddToFullPack(nullptr, 1, e + 1, e + 1, 0, 1, nullptr), 0); }, MRES_IGNORED },
		{ "other entity", [](const DLL_FUNCTIONS& d, const NEW_DLL_FUNCTIONS&, const enginefuncs_t&, edict_t* e) { EXPECT_EQ(d.pfnAddToFullPack(nullptr, 1, e + 1, e + 1, 0, 0, nullptr), 0); }, MRES_IGNORED },
		{ "answer bad", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS& n, const enginefuncs_t&, edict_t* e) { n.pfnCvarValue2(e + 1, 1, "gl_picmip", "bad CVAR request"); }, MRES_SUPERCEDE },
		{ "answer 0.1", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS& n, const enginefuncs_t&, edict_t* e) { n.pfnCvarValue2(e + 1, 1, "gl_picmip", "0.1"); }, MRES_SUPERCEDE },
		{ "answer without an edict", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS& n, const enginefuncs_t&, edict_t*) { n.pfnCvarValue2(nullptr, 1, "gl_picmip", "1"); }, MRES_SUPERCEDE },
		{ "screen fade begin", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t* e) { g.pfnMessageBegin(MSG_ONE, 98, nullptr, e + 1); }, MRES_IGNORED },
		{ "short", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t*) { g.pfnWriteShort(4096); }, MRES_IGNORED },
		{ "byte", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t*) { g.pfnWriteByte(255); }, MRES_IGNORED },
		{ "char", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t*) { g.pfnWriteChar(1); }, MRES_IGNORED },
		{ "long", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t*) { g.pfnWriteLong(1); }, MRES_IGNORED },
		{ "angle", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t*) { g.pfnWriteAngle(1.0f); }, MRES_IGNORED },
		{ "coord", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t*) { g.pfnWriteCoord(1.0f); }, MRES_IGNORED },
		{ "string", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t*) { g.pfnWriteString("x"); }, MRES_IGNORED },
		{ "entity", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t*) { g.pfnWriteEntity(1); }, MRES_IGNORED },
		{ "screen fade end", [](const DLL_FUNCTIONS&, const NEW_DLL_FUNCTIONS&, const enginefuncs_t& g, edict_t*) { g.pfnMessageEnd(); }, MRES_IGNORED },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		// Reset for each row. Otherwise a hook that sets nothing would pass on the result of the
		// row before, as many neighbours expect the same MRES_IGNORED.
		m_Meta.mres = MRES_UNSET;
		c.pfnCall(dll, newDll, engine, edicts);
		EXPECT_EQ(m_Meta.mres, c.eResult);
	}
	// pfnAlertMessage is the one engine function m_Engine holds, so an alert from a hook would
	// show here, and another engine call would go through a null pointer.
	EXPECT_TRUE(g_Log.empty());
}
