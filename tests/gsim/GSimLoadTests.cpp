// Loading, maps and frames: the engine's order of calls into the game.

#include "GSimFixture.h"

#include "DynLib.h"

#include <string.h>

namespace
{
std::vector<std::string> ExportNames(const std::vector<SimGameCall>& calls)
{
	std::vector<std::string> names;
	for (const SimGameCall& call : calls)
		if (call.iKind == STANDIN_KIND_EXPORT)
			names.push_back(call.strText1);
	return names;
}
} // namespace

TEST(GSimLoad, TakesTheTablesThroughTheChosenEntryPoint)
{
	struct Case
	{
		bool bApi2;
		const char* pszGetter;
	};
	const Case cases[] = { { true, "GetEntityAPI2" }, { false, "GetEntityAPI" } };
	for (const Case& c : cases)
	{
		CGoldSrcSim sim;
		SimConfig config;
		config.strGameLibrary = VRL_STANDIN_CS;
		config.bUseEntityAPI2 = c.bApi2;
		ASSERT_TRUE(sim.Load(config)) << sim.GetError();
		std::vector<SimGameCall> calls = sim.GameCalls();
		// The new table first, as the engine asks.
		std::vector<std::string> expected = { "GiveFnptrsToDll", "GetNewDLLFunctions", c.pszGetter };
		EXPECT_EQ(ExportNames(calls), expected);
		for (const SimGameCall& call : calls)
		{
			if (call.strText1 == c.pszGetter || call.strText1 == "GetNewDLLFunctions")
			{
				EXPECT_EQ(call.iArg, call.strText1 == "GetNewDLLFunctions" ? 1 : 140);
			}
		}
		EXPECT_EQ(sim.GameCallCount(STANDIN_KIND_DLL, GS_DLL_POS(pfnGameInit)), 1);
		// The game keeps the full table it was given.
		ASSERT_NE(sim.StandinEngineTable(), nullptr);
		EXPECT_EQ(memcmp(sim.StandinEngineTable(), &sim.EngineTable(), sizeof(enginefuncs_t)), 0);
		EXPECT_TRUE(sim.Errors().empty());
	}
}

TEST(GSimLoad, MissingLibraryOrEntryPointFails)
{
	CGoldSrcSim sim;
	SimConfig config;
	config.strGameLibrary = std::string(VRL_STANDIN_GAMEDIR) + "/dlls/none_i386.so";
	EXPECT_FALSE(sim.Load(config));
	EXPECT_FALSE(sim.GetError().empty());
	EXPECT_FALSE(sim.IsLoaded());
	// The simulator can load afterwards: nothing stays active.
	config.strGameLibrary = VRL_STANDIN_CS;
	EXPECT_TRUE(sim.Load(config)) << sim.GetError();
}

// The engine reads the stack pointer around GiveFnptrsToDll: the stand-in
// above loads without a fault, a library of the other convention with one.
TEST(GSimLoad, GiveFnptrsToDllOfTheWrongConventionIsAnEngineFault)
{
	CGoldSrcSim sim;
	SimConfig config;
	config.strGameLibrary = VRL_WRONG_CONVENTION_GAME;
	ASSERT_TRUE(sim.Load(config)) << sim.GetError();
	ASSERT_FALSE(sim.Errors().empty());
	EXPECT_NE(sim.Errors()[0].find("wrong calling convention"), std::string::npos) << sim.Errors()[0];
}

bool HasError(const CGoldSrcSim& sim, const std::string& part)
{
	for (const std::string& error : sim.Errors())
		if (error.find(part) != std::string::npos)
			return true;
	return false;
}

// That library's function table is all null: the engine calls an entry
// without asking whether it is there, and each call is a crash.
TEST(GSimLoad, AGameEntryLeftNullIsACrashWhenTheEngineCallsIt)
{
	CGoldSrcSim sim;
	SimConfig config;
	config.strGameLibrary = VRL_WRONG_CONVENTION_GAME;
	ASSERT_TRUE(sim.Load(config)) << sim.GetError();
	EXPECT_TRUE(HasError(sim, "the engine called game entry 0, which the library left null"));
	EXPECT_FALSE(HasError(sim, "game entry 21,"));
	EXPECT_EQ(sim.GameTable().pfnGameInit, nullptr);
	ASSERT_TRUE(sim.StartMap("de_null"));
	EXPECT_TRUE(HasError(sim, "the engine called game entry 21, which the library left null"));
}

TEST_F(CGSimTest, MapStartCreatesTheWorldAndActivates)
{
	edict_t* world = m_Sim.GetEdict(0);
	EXPECT_STREQ(m_Sim.GetString(world->v.classname), "worldspawn");
	std::vector<SimGameCall> created = CallsOf(STANDIN_KIND_ENTITY, 0);
	ASSERT_EQ(created.size(), 1u);
	EXPECT_EQ(created[0].strText1, "worldspawn");
	EXPECT_EQ(created[0].iEdict, 0);
	std::vector<SimGameCall> activate = DllCalls(GS_DLL_POS(pfnServerActivate));
	ASSERT_EQ(activate.size(), 1u);
	EXPECT_EQ(activate[0].iOther, 8); // client maximum
	EXPECT_EQ(m_Sim.Globals()->maxClients, 8);
}

TEST_F(CGSimTest, FramesAdvanceTimeAndRunStartFrame)
{
	m_Sim.RunFrames(3);
	std::vector<SimGameCall> frames = DllCalls(GS_DLL_POS(pfnStartFrame));
	ASSERT_EQ(frames.size(), 3u);
	// The game reads the time the engine advanced before each frame.
	EXPECT_FLOAT_EQ(frames[0].flTime, 1.01f);
	EXPECT_FLOAT_EQ(frames[2].flTime, 1.03f);
	EXPECT_EQ(m_Sim.GetFrame(), 3);
	m_Sim.SetTime(100.0f);
	m_Sim.RunFrame();
	EXPECT_FLOAT_EQ(m_Sim.GetTime(), 100.01f);
}

namespace
{
// The game's client and map calls, in order, as "disconnect 3, deactivate, ...".
std::string ClientAndMapCalls(const std::vector<SimGameCall>& calls)
{
	struct Name
	{
		int iEntry;
		const char* pszName;
		bool bEdict;
	};
	const Name names[] = {
		{ GS_DLL_POS(pfnClientConnect), "connect", true },
		{ GS_DLL_POS(pfnClientPutInServer), "putin", true },
		{ GS_DLL_POS(pfnClientDisconnect), "disconnect", true },
		{ GS_DLL_POS(pfnServerDeactivate), "deactivate", false },
		{ GS_DLL_POS(pfnServerActivate), "activate", false },
	};
	std::string out;
	for (const SimGameCall& call : calls)
		for (const Name& name : names)
			if (call.iKind == STANDIN_KIND_DLL && call.iEntry == name.iEntry)
			{
				out += out.empty() ? "" : ", ";
				out += name.pszName;
				if (name.bEdict)
					out += " " + std::to_string(call.iEdict);
			}
	return out;
}
} // namespace

// The engine's order: the fake clients are dropped, the game deactivates,
// every client still connected whose entity has private data leaves the
// game, the entities are freed, the new map activates and the humans
// connect again, put in once they have loaded the map. A client dropped
// while he loads was never put in, and the game hears nothing of it.
TEST_F(CGSimTest, AMapChangeDropsBotsAndHumansConnectAgain)
{
	int alice = m_Sim.ConnectClient("alice");
	int loader = m_Sim.ConnectClient("loader", "STEAM_0:0:7", 0, false);
	int tableBot = m_Sim.ConnectClient("table bot", "BOT");
	int gameBot = m_Sim.AddGameBot("game bot");
	ASSERT_EQ(std::vector<int>({ alice, loader, tableBot, gameBot }), std::vector<int>({ 1, 2, 3, 4 }));
	int aliceId = m_Sim.GetUserId(alice);
	int loaderId = m_Sim.GetUserId(loader);
	m_Sim.RunFrames(5);
	m_Sim.ClearGameCalls();

	ASSERT_TRUE(m_Sim.StartMap("de_next"));
	EXPECT_EQ(ClientAndMapCalls(m_Sim.GameCalls()),
		"disconnect 3, disconnect 4, deactivate, disconnect 1, disconnect 2, activate, connect 1, putin 1, connect 2");
	EXPECT_FALSE(m_Sim.IsConnected(tableBot));
	EXPECT_FALSE(m_Sim.IsConnected(gameBot));
	EXPECT_TRUE(m_Sim.IsInGame(alice));
	EXPECT_TRUE(m_Sim.IsConnected(loader));
	EXPECT_FALSE(m_Sim.IsInGame(loader));
	EXPECT_EQ(m_Sim.GetUserId(alice), aliceId);
	EXPECT_EQ(m_Sim.GetUserId(loader), loaderId);
	EXPECT_FLOAT_EQ(m_Sim.GetTime(), 1.0f);
	// The game's private data of the earlier map is gone; the new map's is fresh.
	EXPECT_GE(m_Sim.GameCallCount(STANDIN_KIND_NEWDLL, GS_NEWDLL_POS(pfnOnFreeEntPrivateData)), 4);
	EXPECT_EQ(m_Sim.GetTeam(alice), 0);

	// A fake client counts as put in from its creation on.
	int bot = m_Sim.ConnectClient("new bot", "BOT", 0, false);
	ASSERT_GT(bot, 0);
	m_Sim.ClearGameCalls();
	EXPECT_TRUE(m_Sim.DisconnectClient(loader));
	EXPECT_TRUE(m_Sim.DisconnectClient(alice));
	EXPECT_TRUE(m_Sim.DisconnectClient(bot));
	EXPECT_EQ(ClientAndMapCalls(m_Sim.GameCalls()), "disconnect 1, disconnect " + std::to_string(bot));
	EXPECT_FALSE(m_Sim.IsConnected(loader));
}

// An older engine's table ends early, and a copy of 157 entries reads on
// into what follows it: the served entries lie in the code of the module of
// entry 0, those after the end are no null but no code of it either, one of
// them in its data.
TEST(CGSimShortTableTest, EntriesFromTheGivenOneOnAreNoEngineCode)
{
	for (int first : { 143, 156 })
	{
		SCOPED_TRACE(first);
		CGoldSrcSim sim;
		SimConfig config;
		config.strGameLibrary = VRL_STANDIN_CS;
		config.strGameDir = VRL_STANDIN_GAMEDIR;
		config.iEngineEntries = first;
		ASSERT_TRUE(sim.Load(config)) << sim.GetError();
		void* entries[GS_ENGINE_FUNCS_COUNT];
		memcpy(entries, &sim.EngineTable(), sizeof(entries));
		bool inEngineData = false;
		for (int i = 0; i < GS_ENGINE_FUNCS_COUNT; i++)
		{
			EXPECT_NE(entries[i], nullptr) << "entry " << i;
			EXPECT_EQ(VrlIsCodeOfModule(entries[i], entries[0]), i < first) << "entry " << i;
			if (i >= first && VrlIsInModule(entries[i], entries[0]))
				inEngineData = true;
		}
		EXPECT_TRUE(inEngineData);
		EXPECT_NE(sim.OwnEngineFunctions().pfnQueryClientCvarValue2, nullptr);
	}
}
