// The engine and the stand-in game: factories, map starts and frames,
// clients of every kind, player entities at the game build's offsets and
// slots, client updates through SetTransmit, the server classes.

#include "SSimFixture.h"

#include <math.h>

// Drives the simulated engine through its setup calls and compares what comes back. A test loads a
// configuration, starts a map where clients or entities are needed, sets state through the
// simulator and then runs frames, fires a flash or traces a ray. Results are read in two ways:
// from the simulator's own records of calls, queries and updates, and through the raw interfaces,
// byte offsets and virtual slots that a plugin would use. Loading has to come first, and records
// are cleared or counted as differences where earlier steps would blur a check.
TEST_F(CSSimTest, GameStartsAndMapsRunInTheEnginesOrder)
{
	Load(GameConfig());
	EXPECT_EQ(GameKinds(), (std::vector<int>{ SRC_GAME_DLLINIT, SRC_GAME_GAMEINIT }));
	// Drops the two start-up calls checked above, so the next list holds only what the map changes
	// cause.
	m_Sim.ClearGameCalls();
	ASSERT_TRUE(m_Sim.StartMap("de_one"));
	m_Sim.RunFrames(3);
	ASSERT_TRUE(m_Sim.StartMap("de_two"));
	// Starting the second map shuts the first one down before the new LEVELINIT; the first start
	// has no map to shut down. The three frames do not appear in this list and are counted
	// separately below.
	EXPECT_EQ(GameKinds(), (std::vector<int>{ SRC_GAME_LEVELINIT, SRC_GAME_SERVERACTIVATE, SRC_GAME_LEVELSHUTDOWN,
		SRC_GAME_LEVELINIT, SRC_GAME_SERVERACTIVATE }));
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_GAMEFRAME), 3);
	EXPECT_STREQ(m_Sim.Globals()->mapname.pszValue, "de_two");
	// The frame count runs on across a map change: three frames on de_one and none yet on de_two
	// still give 3.
	EXPECT_EQ(m_Sim.Globals()->framecount, 3);
	EXPECT_EQ(m_Sim.Globals()->maxClients, 8);
	// Time, unlike the frame count, starts over at 1.0 on the new map, and one frame adds 0.015.
	EXPECT_FLOAT_EQ(m_Sim.GetTime(), 1.0f);
	m_Sim.RunFrame();
	EXPECT_FLOAT_EQ(m_Sim.GetTime(), 1.015f);
	// The world is entity 0, named at byte 100.
	CBaseEntity* world = m_Sim.EntityOf(0);
	ASSERT_NE(world, nullptr);
	EXPECT_STREQ(FieldAt<const char*>(world, SRC_ENT_CLASSNAME_OFFSET), "worldspawn");
}

TEST_F(CSSimTest, FactoriesAnswerByConfiguredNames)
{
	SrcSimConfig config = GameConfig();
	// The key is the name asked for and the value the name whose object answers, so asking for 022
	// yields the 021 engine.
	config.InterfaceAliases["VEngineServer022"] = "VEngineServer021";
	config.InterfaceAliases["ServerGameDLL003"] = "ServerGameDLL005";
	// Hiding works on the name asked for. ServerGameDLL005 itself is refused, yet 003, aliased to
	// it, still reaches the object.
	config.HiddenInterfaces = { "ServerGameDLL005", "PlayerInfoManager002" };
	Load(config);
	struct Case
	{
		bool bEngine;
		const char* pszName;
		bool bAnswered;
	};
	const Case cases[] = {
		{ true, "VEngineServer021", true },
		{ true, "VEngineServer022", true },
		{ true, "VEngineServer023", false },
		{ true, "VEngineCvar004", true },
		{ true, "EngineTraceServer003", true },
		{ true, "ISERVERPLUGINHELPERS001", true },
		{ true, "GAMEEVENTSMANAGER002", true },
		{ true, "ServerGameClients003", false },
		{ false, "ServerGameDLL005", false },
		{ false, "ServerGameDLL003", true },
		{ false, "ServerGameClients003", true },
		{ false, "ServerGameEnts001", true },
		{ false, "PlayerInfoManager002", false },
		{ false, "VEngineServer021", false },
	};
	for (const Case& c : cases)
	{
		// Starts at a value that is neither IFACE_OK nor IFACE_FAILED, so a factory that forgot to
		// write the code would fail the check.
		int code = -1;
		void* object = (c.bEngine ? CSourceSim::EngineFactory : CSourceSim::GameFactory)(c.pszName, &code);
		EXPECT_EQ(object != nullptr, c.bAnswered) << c.pszName;
		EXPECT_EQ(code, c.bAnswered ? IFACE_OK : IFACE_FAILED) << c.pszName;
	}
	// The return code pointer may be null, and an alias must give the very same object, not a
	// copy.
	EXPECT_EQ(CSourceSim::EngineFactory("VEngineServer022", nullptr), m_Sim.Engine());
	EXPECT_EQ(CSourceSim::GameFactory("ServerGameDLL003", nullptr), m_Sim.GameDLL());
	ASSERT_FALSE(m_Sim.FactoryQueries().empty());
	// The query log keeps the name as it was asked, not the alias target.
	EXPECT_EQ(m_Sim.FactoryQueries().back().strName, "ServerGameDLL003");
}

TEST_F(CSSimTest, ClientsOfEveryKind)
{
	LoadAndStart(GameConfig());
	SrcClientDesc human;
	human.strName = "Alice";
	human.flLatency = 0.1f;
	SrcClientDesc bot;
	bot.strName = "Bob";
	bot.bFake = true;
	SrcClientDesc relay;
	relay.strName = "TV";
	relay.bHLTV = true;
	// With both flags set the relay reports "HLTV" as its network id, not "BOT", while still
	// counting as a fake client.
	relay.bFake = true;
	SrcClientDesc odd;
	odd.strName = "Odd";
	// A real client whose id merely reads "bot" keeps its Steam id and net channel: bFake decides
	// those, not the text.
	odd.strAuthId = "bot";
	// Elements of a braced list are evaluated left to right, so the connection order, and with it
	// slots 1 to 4, is fixed.
	int slots[4] = { m_Sim.ConnectClient(human), m_Sim.ConnectClient(bot), m_Sim.ConnectClient(relay), m_Sim.ConnectClient(odd) };
	EXPECT_EQ(slots[0], 1);
	EXPECT_EQ(slots[3], 4);
	struct Expect
	{
		const char* pszAuth;
		bool bSteamId;
		bool bNetChannel;
		bool bFake;
		bool bHLTV;
	};
	const Expect expect[4] = {
		{ "STEAM_0:0:1001", true, true, false, false },
		{ "BOT", false, false, true, false },
		{ "HLTV", false, false, true, true },
		{ "bot", true, true, false, false },
	};
	IVEngineServer* engine = m_Sim.Engine();
	for (int i = 0; i < 4; i++)
	{
		edict_t* edict = m_Sim.EdictOf(slots[i]);
		ASSERT_NE(edict, nullptr);
		EXPECT_EQ(engine->IndexOfEdict(edict), slots[i]);
		EXPECT_EQ(engine->PEntityOfEntIndex(slots[i]), edict);
		EXPECT_EQ(engine->GetPlayerUserId(edict), m_Sim.GetUserId(slots[i]));
		EXPECT_STREQ(engine->GetPlayerNetworkIDString(edict), expect[i].pszAuth) << i;
		EXPECT_EQ(engine->GetClientSteamID(edict) != nullptr, expect[i].bSteamId) << i;
		EXPECT_EQ(engine->GetPlayerNetInfo(slots[i]) != nullptr, expect[i].bNetChannel) << i;
		IPlayerInfo* info = m_Sim.PlayerInfoManager()->GetPlayerInfo(edict);
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->IsFakeClient(), expect[i].bFake) << i;
		EXPECT_EQ(info->IsHLTV(), expect[i].bHLTV) << i;
	}
	EXPECT_FLOAT_EQ(engine->GetPlayerNetInfo(1)->GetLatency(FLOW_OUTGOING), 0.1f);
	EXPECT_STREQ(engine->GetClientConVarValue(1, "name"), "Alice");
	EXPECT_EQ(m_Sim.GetUserId(2), 2);
	EXPECT_EQ(m_Sim.FindSlotByUserId(3), 3);

	ASSERT_TRUE(m_Sim.DisconnectClient(2));
	EXPECT_EQ(engine->PEntityOfEntIndex(2), nullptr);
	EXPECT_EQ(m_Sim.ConnectClient("Carol"), 2);
	EXPECT_EQ(m_Sim.GetUserId(2), 5);   // user ids are never reused
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTDISCONNECT, 2), 1);
	// Counted over all slots: the four first clients, bot and relay included, plus Carol.
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_CLIENTPUTINSERVER), 5);
}

// The binding reads the player's entity only through byte offsets and
// virtual slots: they must lead to the game's values.
TEST_F(CSSimTest, PlayerEntityAtTheGameBuildsOffsetsAndSlots)
{
	LoadAndStart(GameConfig());
	int slot = m_Sim.ConnectClient("Alice");
	ASSERT_TRUE(m_Sim.SetOrigin(slot, 10.0f, 20.0f, 30.0f));
	ASSERT_TRUE(m_Sim.SetVelocity(slot, 1.0f, 2.0f, 3.0f));
	// The eye offset is relative to the origin, so the eye height checked below is 30 + 64 = 94.
	ASSERT_TRUE(m_Sim.SetEyeOffset(slot, 0.0f, 0.0f, 64.0f));
	ASSERT_TRUE(m_Sim.SetTeam(slot, TEAM_SPECTATOR));
	ASSERT_TRUE(m_Sim.SetObserver(slot, OBS_MODE_CHASE, 7));
	ASSERT_TRUE(m_Sim.SetBox(slot, Vector{-16.0f, -16.0f, 0.0f}, Vector{16.0f, 16.0f, 54.0f}));
	edict_t* edict = m_Sim.EdictOf(slot);
	ASSERT_TRUE(edict->m_fStateFlags & FL_EDICT_FULL);

	// Three separate routes lead from an edict to its entity, and they must agree on one address
	// before any offset is read from it.
	void* byNetwork = CallSlot<void*>(edict->m_pNetworkable, 7);           // GetBaseEntity
	void* byGameEnts = CallSlot<void*>(m_Sim.GameEnts(), 6, edict);         // EdictToBaseEntity
	void* byEdict = edict->m_pUnk;
	EXPECT_EQ(byNetwork, byGameEnts);
	EXPECT_EQ(byNetwork, byEdict);
	void* entity = byNetwork;

	Vector origin = FieldAt<Vector>(entity, SRC_ENT_ORIGIN_OFFSET);
	Vector velocity = FieldAt<Vector>(entity, SRC_ENT_VELOCITY_OFFSET);
	EXPECT_EQ(origin.x, 10.0f);
	EXPECT_EQ(origin.z, 30.0f);
	EXPECT_EQ(velocity.y, 2.0f);
	EXPECT_EQ(FieldAt<int>(entity, SRC_ENT_TEAM_OFFSET), TEAM_SPECTATOR);
	EXPECT_EQ(FieldAt<unsigned char>(entity, SRC_ENT_SOLID_OFFSET), SOLID_BBOX);
	EXPECT_EQ(FieldAt<int>(entity, SRC_ENT_OBSERVER_MODE_OFFSET), OBS_MODE_CHASE);
	EXPECT_EQ(FieldAt<int>(entity, SRC_ENT_OBSERVER_TARGET_OFFSET), 7);
	EXPECT_EQ(FieldAt<edict_t*>(entity, SRC_ENT_EDICT_OFFSET), edict);
	EXPECT_STREQ(FieldAt<const char*>(entity, SRC_ENT_CLASSNAME_OFFSET), "player");

	Vector eye = CallSlot<Vector>(entity, SRC_ENT_SLOT_EYEPOSITION);
	EXPECT_EQ(eye.x, 10.0f);
	EXPECT_EQ(eye.z, 94.0f);
	void* collide = CallSlot<void*>(entity, 4);                                // GetCollideable
	// The slot is read as returning a pointer, which is how a returned reference is passed, so it
	// is dereferenced here.
	const Vector& mins = *CallSlot<const Vector*>(collide, 1);
	const Vector& maxs = *CallSlot<const Vector*>(collide, 2);
	EXPECT_EQ(mins.x, -16.0f);
	EXPECT_EQ(maxs.z, 54.0f);
	EXPECT_EQ(CallSlot<void*>(collide, 0), entity);                            // GetEntityHandle
	IPlayerInfo* info = m_Sim.PlayerInfoManager()->GetPlayerInfo(edict);
	EXPECT_EQ(info->GetTeamIndex(), TEAM_SPECTATOR);
	EXPECT_EQ(info->GetHealth(), 100);
}

TEST_F(CSSimTest, EachUpdateAsksSetTransmitOfEveryPlayer)
{
	LoadAndStart(GameConfig());
	int a = m_Sim.ConnectClient("A");
	int b = m_Sim.ConnectClient("B");
	int bot = m_Sim.ConnectBot("C");
	m_Sim.ClearRecords();
	// The counter is compared as a difference, so transmit checks from before this frame cannot
	// disturb the result.
	long long before = m_Sim.SetTransmitCount();
	m_Sim.RunFrame();
	// Two humans get updates (the bot none), each asking all three players.
	EXPECT_EQ(m_Sim.SetTransmitCount() - before, 6);
	EXPECT_EQ(m_Sim.LastSentPlayers(a), (std::vector<int>{ a, b, bot }));
	// Hiding has one direction: a no longer gets b, while b still gets a.
	m_Sim.GameHides(a, b, true);
	m_Sim.RunFrame();
	EXPECT_FALSE(m_Sim.WasSentLastFrame(a, b));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(b, a));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(a, bot));
	// Calling back() on an empty vector is undefined, so this must stop the test first.
	ASSERT_FALSE(m_Sim.PackRecords().empty());
	EXPECT_EQ(m_Sim.PackRecords().back().WithheldPlayers, std::vector<int>());
}

TEST_F(CSSimTest, ServerClassesHoldTheFlashProperties)
{
	struct Case
	{
		// The flags stand for the player class, the duration property and the max alpha property,
		// in that order. Without the class neither property can be found, whatever the other two
		// say.
		SrcGameSetup Setup;
		int iDuration;
		int iMaxAlpha;
		bool bPlayerClass;
	};
	const Case cases[] = {
		{ { true, true, true }, SRC_GAME_FLASH_DURATION_OFFSET, SRC_GAME_FLASH_MAXALPHA_OFFSET, true },
		{ { true, true, false }, SRC_GAME_FLASH_DURATION_OFFSET, -1, true },
		{ { true, false, true }, -1, SRC_GAME_FLASH_MAXALPHA_OFFSET, true },
		{ { false, true, true }, -1, -1, false },
	};
	for (const Case& c : cases)
	{
		SrcSimConfig one = GameConfig();
		one.Game = c.Setup;
		Load(one);
		bool found = false;
		// Stays -1 for a property that is not found, matching the -1 entries in the cases.
		int offsets[2] = { -1, -1 };
		for (ServerClass* cls = m_Sim.GameDLL()->GetAllServerClasses(); cls; cls = cls->m_pNext)
		{
			if (strcmp(cls->GetName(), "CCSPlayer") != 0)
				continue;
			found = true;
			for (int i = 0; i < cls->m_pTable->GetNumProps(); i++)
			{
				SendProp* prop = cls->m_pTable->GetProp(i);
				// Read as the binding reads: records 80 bytes apart, name at 48, offset at 72.
				const char* record = reinterpret_cast<const char*>(cls->m_pTable->m_pProps) + 80 * i;
				// Compares addresses, not text: the raw record must hold the same pointer that
				// GetName returns, which confirms the stride and the name offset.
				EXPECT_EQ(FieldAt<const char*>(record, 48), prop->GetName());
				if (strcmp(prop->GetName(), "m_flFlashDuration") == 0)
					offsets[0] = FieldAt<int>(record, 72);
				if (strcmp(prop->GetName(), "m_flFlashMaxAlpha") == 0)
					offsets[1] = FieldAt<int>(record, 72);
			}
		}
		EXPECT_EQ(found, c.bPlayerClass);
		EXPECT_EQ(offsets[0], c.iDuration);
		EXPECT_EQ(offsets[1], c.iMaxAlpha);
	}
}

TEST_F(CSSimTest, PlayerBlindCarriesTheUserIdAndSetsTheProperties)
{
	LoadAndStart(GameConfig());
	int slot = m_Sim.ConnectClient("Alice");
	ASSERT_TRUE(m_Sim.Flash(slot, 3.0f, 255.0f));
	void* entity = m_Sim.EdictOf(slot)->m_pUnk;
	EXPECT_EQ(FieldAt<float>(entity, SRC_GAME_FLASH_DURATION_OFFSET), 3.0f);
	EXPECT_EQ(FieldAt<float>(entity, SRC_GAME_FLASH_MAXALPHA_OFFSET), 255.0f);
	EXPECT_EQ(m_Sim.GameCallCount(SRC_GAME_EVENTFIRED, slot), 1);
	// Relies on the event being the latest game call, so nothing that calls the game may be put
	// between Flash and this line.
	EXPECT_EQ(m_Sim.GameCalls().back().iArg, m_Sim.GetUserId(slot));
	// No client holds slot 7, so the flash is refused.
	EXPECT_FALSE(m_Sim.Flash(7, 1.0f, 255.0f));
}

namespace
{
// Lets a ray pass through one chosen entity, and records how often it was asked and with which
// mask. It does not own m_pSkip; a null there skips nothing.
class CSkipFilter : public ITraceFilter
{
public:
	bool ShouldHitEntity(IHandleEntity* entity, int mask) override
	{
		m_iCalls++;
		m_iMask = mask;
		return entity != m_pSkip;
	}
	TraceType_t GetTraceType() const override { return m_eType; }
	IHandleEntity* m_pSkip = nullptr;
	TraceType_t m_eType = TRACE_EVERYTHING;
	int m_iCalls = 0;
	int m_iMask = 0;
};

// Null has two meanings here: nothing was hit, or the entity hit has a null class name. Callers
// who care must check m_pEnt first.
const char* ClassOf(const trace_t& trace)
{
	return trace.m_pEnt ? FieldAt<const char*>(trace.m_pEnt, SRC_ENT_CLASSNAME_OFFSET) : nullptr;
}
} // namespace

TEST_F(CSSimTest, TraceRayHitsTheBoxWorldAndAsksTheFilter)
{
	LoadAndStart(GameConfig());
	m_Sim.AddWorldBox(Vector{100.0f, -50.0f, 0.0f}, Vector{110.0f, 50.0f, 100.0f});
	int crate = m_Sim.AddEntityBox("func_breakable", Vector{40.0f, -10.0f, 0.0f}, Vector{50.0f, 10.0f, 100.0f});
	int player = m_Sim.ConnectClient("Alice");
	ASSERT_TRUE(m_Sim.SetOrigin(player, 20.0f, 0.0f, 0.0f));
	Ray_t ray;
	// The ray is 200 long along x, so a fraction is x / 200: the player's box front at 20 - 16 = 4
	// gives 0.02, the crate at 40 gives 0.2 and the world box at 100 gives 0.5.
	ray.Init(Vector{0.0f, 0.0f, 50.0f}, Vector{200.0f, 0.0f, 50.0f});
	trace_t trace;
	CSkipFilter filter;
	m_Sim.EngineTrace()->TraceRay(ray, MASK_SOLID, &filter, &trace);
	EXPECT_STREQ(ClassOf(trace), "player");
	EXPECT_FLOAT_EQ(trace.fraction, 0.02f);           // x 4, the player's box front
	EXPECT_EQ(filter.m_iMask, MASK_SOLID);

	filter.m_pSkip = static_cast<IHandleEntity*>(m_Sim.EdictOf(player)->m_pUnk);
	m_Sim.EngineTrace()->TraceRay(ray, MASK_SOLID, &filter, &trace);
	EXPECT_STREQ(ClassOf(trace), "func_breakable");
	EXPECT_FLOAT_EQ(trace.endpos.x, 40.0f);

	filter.m_pSkip = static_cast<IHandleEntity*>(m_Sim.EdictOf(crate)->m_pUnk);
	// The filter can skip only one entity and now skips the crate, so the player is moved behind
	// the ray's start instead.
	m_Sim.SetOrigin(player, -100.0f, 0.0f, 0.0f);
	filter.m_iCalls = 0;
	m_Sim.EngineTrace()->TraceRay(ray, MASK_SOLID, &filter, &trace);
	EXPECT_STREQ(ClassOf(trace), "worldspawn");
	EXPECT_FLOAT_EQ(trace.fraction, 0.5f);
	EXPECT_EQ(filter.m_iCalls, 1);                    // the crate; the world is never filtered

	// This type leaves the world box out. The ray also starts at x 60, past the crate's far side
	// at 50, so nothing remains to be hit and the fraction is 1.
	filter.m_eType = TRACE_ENTITIES_ONLY;
	filter.m_pSkip = nullptr;
	ray.Init(Vector{60.0f, 0.0f, 50.0f}, Vector{200.0f, 0.0f, 50.0f});
	m_Sim.EngineTrace()->TraceRay(ray, MASK_SOLID, &filter, &trace);
	EXPECT_EQ(trace.m_pEnt, nullptr);
	EXPECT_EQ(trace.fraction, 1.0f);
	ASSERT_FALSE(m_Sim.Traces().empty());
	EXPECT_EQ(m_Sim.Traces().back().iTraceType, TRACE_ENTITIES_ONLY);

	// A class name the game left null, as the binding must expect.
	m_Sim.SetEntityClassName(crate, nullptr);
	filter.m_eType = TRACE_EVERYTHING;
	ray.Init(Vector{0.0f, 0.0f, 50.0f}, Vector{200.0f, 0.0f, 50.0f});
	m_Sim.EngineTrace()->TraceRay(ray, MASK_SOLID, &filter, &trace);
	// Needed before the next check, since ClassOf would also return null for a trace that hit
	// nothing.
	ASSERT_NE(trace.m_pEnt, nullptr);
	EXPECT_EQ(ClassOf(trace), nullptr);
}

TEST_F(CSSimTest, MisalignedRayIsAFault)
{
#ifdef VRL_SSIM_SANITIZED
	GTEST_SKIP() << "handing over a misaligned ray is itself undefined behaviour, which the sanitizer stops first";
#endif
	LoadAndStart(GameConfig());
	// The buffer is 16-byte aligned, so adding 4 surely gives a misaligned address; the 16 spare
	// bytes keep the shifted ray inside it.
	alignas(16) unsigned char storage[sizeof(Ray_t) + 16];
	Ray_t* ray = reinterpret_cast<Ray_t*>(storage + 4);
	memset(storage, 0, sizeof(storage));
	trace_t trace;
	m_Sim.EngineTrace()->TraceRay(*ray, MASK_SOLID, nullptr, &trace);
	EXPECT_TRUE(HasError("16-byte"));
	m_bFaultsExpected = true;
}
