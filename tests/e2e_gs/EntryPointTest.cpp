// The shim's face to the engine: the table getters, the tables it hands out,
// the hooks in the engine's table, the search for the mod's library, and
// the entity exports.

#include "ShimFixture.h"

#include "DynLib.h"

#include <string.h>

#include <fstream>

namespace
{
// The stand-in's own table, as its GetEntityAPI gives it.
DLL_FUNCTIONS RealGameTable()
{
	DLL_FUNCTIONS table;
	memset(&table, 0, sizeof(table));
	void* lib = LoadedLibrary(VRL_STANDIN_CS);
	EXPECT_NE(lib, nullptr) << "the stand-in is not loaded";
	if (!lib)
		return table;
	GetEntityAPIFn api = reinterpret_cast<GetEntityAPIFn>(VrlDlSym(lib, "GetEntityAPI"));
	EXPECT_EQ(api(&table, GS_DLL_INTERFACE_VERSION), 1);
	ReleaseLibrary(lib);
	return table;
}

NEW_DLL_FUNCTIONS RealNewGameTable()
{
	NEW_DLL_FUNCTIONS table;
	memset(&table, 0, sizeof(table));
	void* lib = LoadedLibrary(VRL_STANDIN_CS);
	if (!lib)
		return table;
	GetNewDLLFunctionsFn api = reinterpret_cast<GetNewDLLFunctionsFn>(VrlDlSym(lib, "GetNewDLLFunctions"));
	int version = GS_NEWDLL_INTERFACE_VERSION;
	EXPECT_EQ(api(&table, &version), 1);
	ReleaseLibrary(lib);
	return table;
}

void FillPattern(void* table, size_t size)
{
	memset(table, 0x5a, size);
}

bool HasPattern(const void* table, size_t size)
{
	const unsigned char* bytes = static_cast<const unsigned char*>(table);
	for (size_t i = 0; i < size; i++)
		if (bytes[i] != 0x5a)
			return false;
	return true;
}
} // namespace

TEST_F(ShimTest, GetEntityAPIRefusesSilently)
{
	Load(DefaultConfig());
	GetEntityAPIFn api = reinterpret_cast<GetEntityAPIFn>(ShimSymbol("GetEntityAPI"));
	ASSERT_NE(api, nullptr);
	size_t logLines = m_Sim.LogLines().size();

	DLL_FUNCTIONS table;
	for (int version : { 139, 141, 0 })
	{
		FillPattern(&table, sizeof(table));
		EXPECT_EQ(api(&table, version), 0) << version;
		EXPECT_TRUE(HasPattern(&table, sizeof(table))) << version;
	}
	EXPECT_EQ(api(nullptr, GS_DLL_INTERFACE_VERSION), 0);
	EXPECT_EQ(m_Sim.LogLines().size(), logLines);

	// The accepted version hands out the same table as GetEntityAPI2 did.
	EXPECT_EQ(api(&table, GS_DLL_INTERFACE_VERSION), 1);
	EXPECT_TRUE(DifferingEntries(&table, &m_Sim.GameTable(), GS_DLL_FUNCS_COUNT).empty());
}

TEST_F(ShimTest, GetEntityAPI2CorrectsVersionForRetry)
{
	Load(DefaultConfig());
	const std::vector<int> putInOnly = { GS_DLL_POS(pfnClientPutInServer) };
	struct Case
	{
		const char* pszEntry;
	} cases[] = { { "GetEntityAPI2" }, { "GetEntityAPI2_Post" } };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszEntry);
		GetEntityAPI2Fn api = reinterpret_cast<GetEntityAPI2Fn>(ShimSymbol(c.pszEntry));
		ASSERT_NE(api, nullptr);
		m_Sim.ClearRecords();

		DLL_FUNCTIONS table;
		FillPattern(&table, sizeof(table));
		int version = 141;
		EXPECT_EQ(api(&table, &version), 0);
		EXPECT_EQ(version, GS_DLL_INTERFACE_VERSION);
		EXPECT_TRUE(HasPattern(&table, sizeof(table)));
		ASSERT_EQ(m_Sim.LogLines().size(), 1u);
		EXPECT_EQ(m_Sim.LogLines()[0].iType, at_logged);
		EXPECT_EQ(m_Sim.LogLines()[0].strText, "GetEntityAPI2 version mismatch; requested=141 ours=140\n");

		EXPECT_EQ(api(&table, &version), 1);
		EXPECT_EQ(m_Sim.LogLines().size(), 1u);
		if (strcmp(c.pszEntry, "GetEntityAPI2") == 0)
		{
			EXPECT_TRUE(DifferingEntries(&table, &m_Sim.GameTable(), GS_DLL_FUNCS_COUNT).empty());
		}
		else
		{
			DLL_FUNCTIONS untouched;
			FillPattern(&untouched, sizeof(untouched));
			EXPECT_EQ(DifferingEntries(&table, &untouched, GS_DLL_FUNCS_COUNT), putInOnly);
			EXPECT_EQ(table.pfnClientPutInServer, m_Sim.GameTable().pfnClientPutInServer);
		}
	}
}

TEST_F(ShimTest, NullTablesAreLogged)
{
	Load(DefaultConfig());
	struct Case
	{
		const char* pszEntry;
		const char* pszLine;
	} cases[] = {
		{ "GetEntityAPI2", "GetEntityAPI2 called with null pFunctionTable\n" },
		{ "GetEntityAPI2_Post", "GetEntityAPI2 called with null pFunctionTable\n" },
		{ "GetEngineFunctions", "GetEngineFunctions called with null pengfuncsFromEngine\n" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszEntry);
		m_Sim.ClearRecords();
		typedef int (*AnyTableFn)(void* table, int* version);
		AnyTableFn api = reinterpret_cast<AnyTableFn>(ShimSymbol(c.pszEntry));
		ASSERT_NE(api, nullptr);
		// A null version as well: the version must not be read.
		EXPECT_EQ(api(nullptr, nullptr), 0);
		ASSERT_EQ(m_Sim.LogLines().size(), 1u);
		EXPECT_EQ(m_Sim.LogLines()[0].strText, c.pszLine);
	}
}

TEST_F(ShimTest, HandedOutTablesDifferFromTheGameInTheHandledEntries)
{
	Load(DefaultConfig());
	DLL_FUNCTIONS real = RealGameTable();
	const std::vector<int> handled = { 16, 18, 19, 20, 21, 25, 39 };
	EXPECT_EQ(DifferingEntries(&real, &m_Sim.GameTable(), GS_DLL_FUNCS_COUNT), handled);
	for (int entry : handled)
		EXPECT_EQ(FileOf(reinterpret_cast<void* const*>(&m_Sim.GameTable())[entry]), RealPath(VRL_GS_SHIM)) << entry;

	NEW_DLL_FUNCTIONS realNew = RealNewGameTable();
	EXPECT_EQ(DifferingEntries(&realNew, &m_Sim.NewGameTable(), GS_NEWDLL_FUNCS_COUNT), std::vector<int>{ 4 });

	// Whatever version it is given.
	GetNewDLLFunctionsFn api = reinterpret_cast<GetNewDLLFunctionsFn>(ShimSymbol("GetNewDLLFunctions"));
	NEW_DLL_FUNCTIONS table;
	for (int version : { 0, 1, 99 })
	{
		FillPattern(&table, sizeof(table));
		EXPECT_EQ(api(&table, &version), 1);
		EXPECT_TRUE(DifferingEntries(&table, &m_Sim.NewGameTable(), GS_NEWDLL_FUNCS_COUNT).empty()) << version;
	}
}

TEST_F(ShimTest, EngineTableCarriesTheMessageHooks)
{
	Load(DefaultConfig());
	std::vector<int> hooked;
	for (int i = 46; i <= 55; i++)
		hooked.push_back(i);
	EXPECT_EQ(DifferingEntries(&m_Sim.EngineTable(), &m_Sim.OwnEngineFunctions(), GS_ENGINE_FUNCS_COUNT), hooked);
	for (int entry : hooked)
		EXPECT_EQ(FileOf(reinterpret_cast<void* const*>(&m_Sim.EngineTable())[entry]), RealPath(VRL_GS_SHIM)) << entry;
	// The game received the hooked table.
	ASSERT_NE(m_Sim.StandinEngineTable(), nullptr);
	EXPECT_TRUE(DifferingEntries(m_Sim.StandinEngineTable(), &m_Sim.EngineTable(), GS_ENGINE_FUNCS_COUNT).empty());

	// The hook form of the table holds the same hooks and nothing else.
	GetEngineFunctionsFn api = reinterpret_cast<GetEngineFunctionsFn>(ShimSymbol("GetEngineFunctions"));
	enginefuncs_t table;
	int version = 137;
	m_Sim.ClearRecords();
	EXPECT_EQ(api(&table, &version), 0);
	EXPECT_EQ(version, GS_ENGINE_INTERFACE_VERSION);
	ASSERT_EQ(m_Sim.LogLines().size(), 1u);
	EXPECT_EQ(m_Sim.LogLines()[0].strText, "GetEngineFunctions version mismatch; requested=137 ours=138\n");
	EXPECT_EQ(api(&table, &version), 1);
	enginefuncs_t none;
	memset(&none, 0, sizeof(none));
	EXPECT_EQ(DifferingEntries(&table, &none, GS_ENGINE_FUNCS_COUNT), hooked);
	for (int entry : hooked)
		EXPECT_EQ(reinterpret_cast<void**>(&table)[entry], reinterpret_cast<void* const*>(&m_Sim.EngineTable())[entry]);
}

// The library search: the first of the known names wins, each name in
// today's form before the older one, the shim never takes itself, a missing
// entry point is named in the log while the server goes on, and without a
// library the engine gets no table and stops with its own error.
TEST_F(ShimTest, SearchTakesTheFirstKnownName)
{
	Load(DefaultConfig());
	// "cs" and "mp" both lie in the directory.
	EXPECT_EQ(FileOf(reinterpret_cast<void*>(m_Sim.GameTable().pfnGameInit)), RealPath(VRL_STANDIN_CS));
	EXPECT_EQ(LoadedLibrary(VRL_STANDIN_MP), nullptr);
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnGameInit)), 1);
}

TEST_F(ShimTest, SearchPassesOverTheShimItself)
{
	SimConfig config = DefaultConfig();
	config.strGameDir = VRL_SELF_GAMEDIR;
	config.strStandinLibrary = VRL_STANDIN_MP;
	Load(config);
	EXPECT_TRUE(m_Sim.LogContains("[VRL] skipping " VRL_SELF_GAMEDIR "/dlls/cs" VRL_GS_LIBRARY_SUFFIX ": it is this library"));
	// The game start reached the "mp" copy (a loader may name that library
	// by the link it was first opened through, so no file names compared).
	EXPECT_STREQ(m_Sim.StandinName(), "mp");
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnGameInit)), 1);
}

struct SearchCase
{
	const char* pszName;
	const char* pszGameDir;
	const char* pszTaken; // the file the game's start must come from
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
	*os << c.pszName;
}

class ShimSearchTest : public ShimTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(ShimSearchTest, TakesTheFirstNameInItsFirstForm)
{
	const SearchCase& c = GetParam();
	SimConfig config = DefaultConfig();
	config.strGameDir = c.pszGameDir;
	config.strStandinLibrary = c.pszTaken;
	Load(config);
	EXPECT_EQ(FileOf(reinterpret_cast<void*>(m_Sim.GameTable().pfnGameInit)), RealPath(c.pszTaken));
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnGameInit)), 1);
	EXPECT_TRUE(m_Sim.LogLines().empty());
	ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
	int a = Join("a");
	m_Sim.RunFrames(5);
	EXPECT_EQ(CountGameCalls(STANDIN_KIND_DLL, GS_DLL_POS(pfnClientPutInServer), a), 1);
}

INSTANTIATE_TEST_SUITE_P(Game, ShimSearchTest,
	::testing::Values(
		// A current server: the library has no "_i386".
		SearchCase{ "TodaysName", VRL_CURRENT_GAMEDIR, VRL_CURRENT_GAMEDIR "/dlls/cs" VRL_GS_CURRENT_SUFFIX }
#ifndef _WIN32
		,
		SearchCase{ "TodaysFormFirst", VRL_BOTH_FORMS_GAMEDIR, VRL_BOTH_FORMS_GAMEDIR "/dlls/cs.so" },
		SearchCase{ "NameOrderBeforeForm", VRL_NAME_ORDER_GAMEDIR, VRL_NAME_ORDER_GAMEDIR "/dlls/cs_i386.so" }
#endif
		),
	[](const ::testing::TestParamInfo<SearchCase>& p) { return std::string(p.param.pszName); });

// No game table to hand over, for want of a library or of its table: the
// console and the log say why, every getter refuses, and the engine stops
// with its own error before it calls any entry of a game table.
struct NoTableCase
{
	const char* pszName;
	const char* pszGameDir;
	bool bApi2;
	std::vector<std::string> Log;
	std::vector<std::string> Console;
};

void PrintTo(const NoTableCase& c, std::ostream* os)
{
	*os << c.pszName;
}

class ShimNoTableTest : public ShimTest, public ::testing::WithParamInterface<NoTableCase>
{
};

#define VRL_E2E_NO_LIBRARY_LINE \
	"[VRL] no game library found in " VRL_EMPTY_GAMEDIR "/dlls (tried " VRL_GS_FORMS " for the 64 known names)\n"
#define VRL_E2E_STOP_LINE "[VRL] the engine gets no game table and stops\n"

TEST_P(ShimNoTableTest, TheEngineStopsWithItsOwnError)
{
	const NoTableCase& c = GetParam();
	SimConfig config = DefaultConfig();
	config.strGameDir = c.pszGameDir;
	config.strStandinLibrary.clear();
	config.bUseEntityAPI2 = c.bApi2;
	ASSERT_FALSE(m_Sim.Load(config));
	EXPECT_NE(m_Sim.GetError().find("the engine stopped with its own error: GetEntityAPI"), std::string::npos)
		<< m_Sim.GetError();
	std::vector<std::string> log;
	for (const SimLogLine& line : m_Sim.LogLines())
		log.push_back(line.strText);
	EXPECT_EQ(log, c.Log);
	for (const std::string& line : c.Console)
		EXPECT_EQ(CountConsole(line), 1) << m_Sim.ConsoleText();
	EXPECT_EQ(CountConsole("Game DLL version mismatch"), 1) << m_Sim.ConsoleText();
	EXPECT_TRUE(m_Sim.NewGameTable().pfnCvarValue2 == nullptr);
	// The fixture's end: no entry of a game table was called.
}

INSTANTIATE_TEST_SUITE_P(Game, ShimNoTableTest,
	::testing::Values(
		NoTableCase{ "NoLibrary", VRL_EMPTY_GAMEDIR, true, { VRL_E2E_NO_LIBRARY_LINE, VRL_E2E_STOP_LINE },
			{ VRL_E2E_NO_LIBRARY_LINE, VRL_E2E_STOP_LINE } },
		NoTableCase{ "NoLibraryAskedByGetEntityAPI", VRL_EMPTY_GAMEDIR, false,
			{ VRL_E2E_NO_LIBRARY_LINE, VRL_E2E_STOP_LINE }, { VRL_E2E_NO_LIBRARY_LINE, VRL_E2E_STOP_LINE } },
		NoTableCase{ "NoFunctionTable", VRL_TABLELESS_GAMEDIR, true,
			{ "[VRL] game library lacks GetNewDLLFunctions\n", "[VRL] game library lacks GetEntityAPI\n", VRL_E2E_STOP_LINE },
			{ VRL_E2E_STOP_LINE } }),
	[](const ::testing::TestParamInfo<NoTableCase>& p) { return std::string(p.param.pszName); });

struct MissingCase
{
	const char* pszName;
	const char* pszGameDir;
	std::vector<std::string> Lines;
};

// Shown as the case name in test listings.
void PrintTo(const MissingCase& c, std::ostream* os)
{
	*os << c.pszName;
}

class ShimMissingTest : public ShimTest, public ::testing::WithParamInterface<MissingCase>
{
};

// One case per process: the shim's first map start happens once per process.
TEST_P(ShimMissingTest, IsLoggedAndTheServerRuns)
{
	const MissingCase& c = GetParam();
	SimConfig config = DefaultConfig();
	config.strGameDir = c.pszGameDir;
	config.strStandinLibrary.clear();
	Load(config);
	std::vector<std::string> lines;
	for (const SimLogLine& line : m_Sim.LogLines())
		lines.push_back(line.strText);
	EXPECT_EQ(lines, c.Lines);

	// Every handler runs without a game entry to forward to, and the core
	// still answers.
	ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
	int a = m_Sim.ConnectClient("a");
	int b = m_Sim.ConnectClient("b");
	ASSERT_GT(a, 0);
	ASSERT_GT(b, 0);
	m_Sim.RenameClient(b, "b2");
	m_Sim.SetClientCvar(a, "gl_picmip", "5");
	m_Sim.RunFrames(20);
	m_Sim.ClientCommand(a, "vorlin version");
	m_Sim.ClientCommand(a, "say hello");
	EXPECT_TRUE(ClientWasPrinted(a, "version 1.4.1.2b (rev1728) (STANDALONE)"));
	// No game registered the text message: the engine drops the
	// announcement with a console line.
	EXPECT_EQ(CountChatLines("[Vorlin] a uses \"gl_picmip 5\""), 0);
	EXPECT_TRUE(m_Sim.ConsoleContains("unknown user message 77"));
	EXPECT_TRUE(m_Sim.DisconnectClient(b));
	EXPECT_TRUE(m_Sim.StartMap("de_e2e2"));
	m_Sim.RunFrames(2);
}

INSTANTIATE_TEST_SUITE_P(Game, ShimMissingTest,
	::testing::Values(
		MissingCase{ "NoEntryPoints", VRL_PARTIAL_GAMEDIR,
			{ "[VRL] game library lacks GiveFnptrsToDll\n", "[VRL] game library lacks GetNewDLLFunctions\n" } }),
	[](const ::testing::TestParamInfo<MissingCase>& p) { return std::string(p.param.pszName); });

TEST_F(ShimTest, EntityExportsForwardToTheGame)
{
	LoadAndStart();
	struct Case
	{
		const char* pszClass;
		bool bGameHasIt;
	} cases[] = {
		{ "weapon_knife", true },
		{ "weapon_Knife", false }, // a case pair: two exports, two lookups
		{ "weapon_m4a1", false },  // listed, but the game lacks it
		{ "weapon_knife", true },  // again, from the kept address
		{ "weapon_Knife", false },
		{ "weapon_m4a1", false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszClass);
		m_Sim.ClearGameCalls();
		int index = m_Sim.CreateEntity(c.pszClass);
		ASSERT_GT(index, 0);
		EXPECT_TRUE(m_Sim.LastCreateFoundExport());
		std::vector<SimGameCall> calls = m_Sim.GameCalls();
		if (c.bGameHasIt)
		{
			// The game found the new entity from the variables it was given.
			ASSERT_EQ(calls.size(), 1u);
			EXPECT_EQ(calls[0].iKind, STANDIN_KIND_ENTITY);
			EXPECT_EQ(calls[0].strText1, c.pszClass);
			EXPECT_EQ(calls[0].iEdict, index);
		}
		else
		{
			EXPECT_TRUE(calls.empty());
		}
	}
}

TEST_F(ShimTest, EveryListedNameIsExported)
{
	Load(DefaultConfig());
	std::ifstream names(VRL_ENTITY_NAMES);
	ASSERT_TRUE(names.good());
	std::string shim = RealPath(VRL_GS_SHIM);
	int count = 0;
	std::vector<std::string> missing;
	for (std::string name; std::getline(names, name);)
	{
		count++;
		void* symbol = ShimSymbol(name.c_str());
		if (!symbol || FileOf(symbol) != shim)
			missing.push_back(name);
	}
	EXPECT_EQ(count, 3453);
	EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing[0];
}

// After the unload a console line names no command of the library: the
// engine finds nothing to call instead of code that is no longer mapped.
TEST_F(ShimTest, UnloadWithdrawsTheConsoleCommands)
{
	LoadAndStart();
	const std::vector<std::string> commands = m_Sim.RegisteredCommands();
	ASSERT_EQ(commands.size(), 9u);
	m_Sim.Unload();
	for (const std::string& name : commands)
	{
		SCOPED_TRACE(name);
		EXPECT_FALSE(m_Sim.HasServerCommand(name.c_str()));
		m_Sim.ClearRecords();
		m_Sim.ServerConsole((name + " 1").c_str());
		EXPECT_EQ(m_Sim.ConsoleText(), "Unknown command: " + name + "\n");
	}
	EXPECT_TRUE(m_Sim.RegisteredCommands().empty());
}
