// The player record as the binding reads it from the engine's entity and
// auth id: who counts as alive, whose sight a dead viewer gets, and which
// auth ids make a bot or a relay.

#include "ShimFixture.h"

namespace
{
// The wall check asks every client, bots included, for this one.
const char INTERP_CVAR[] = "ex_interp";

// Runs a sweep of the pair memory, then expects the same decision for the
// pair in every frame of another sweep.
::testing::AssertionResult SentSteadily(CGoldSrcSim& sim, int viewer, int target, bool sent)
{
	sim.RunFrames(SWEEP_FRAMES);
	for (int frame = 0; frame < SWEEP_FRAMES; frame++)
	{
		sim.RunFrame();
		if (sim.WasSentLastFrame(viewer, target) != sent)
			return ::testing::AssertionFailure() << "frame " << frame << ": " << (sent ? "withheld" : "sent");
	}
	return ::testing::AssertionSuccess();
}

// Cvar check queries (not the interpolation query) sent to slot.
int CheckQueries(const CGoldSrcSim& sim, int slot)
{
	int count = 0;
	for (const SimCvarQuery& query : sim.CvarQueries())
		if (query.iSlot == slot && query.strName != INTERP_CVAR)
			count++;
	return count;
}
} // namespace

// The viewer stands behind the wall from the target; "seer" has a clear
// line to the target, "blind" stands behind the wall as well.
TEST_F(ShimTest, ViewerStateDecidesWhoseSightCounts)
{
	LoadAndStart();
	BuildWall(m_Sim);
	int viewer = Join("viewer", TEAM_T);
	int seer = Join("seer", TEAM_T);
	int blind = Join("blind", TEAM_T);
	int target = Join("target", TEAM_CT);
	m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(seer, 500.0f, 600.0f, 0.0f);
	m_Sim.SetOrigin(blind, 0.0f, 100.0f, 0.0f);
	m_Sim.SetOrigin(target, 500.0f, 0.0f, 0.0f);
	const int emptySlot = m_Sim.GetConfig().iMaxClients;
	ASSERT_FALSE(m_Sim.IsConnected(emptySlot));

	struct Case
	{
		const char* pszName;
		int iDeadFlag;
		int iSolid;
		bool bSpectator;
		int iWatched;
		bool bSent;
	} cases[] = {
		{ "alive, watching the seer", DEAD_NO, SOLID_SLIDEBOX, false, seer, false },
		{ "dying, not solid, watching the seer", DEAD_DYING, SOLID_NOT, false, seer, false },
		{ "dead, not solid, watching the seer", DEAD_DEAD, SOLID_NOT, false, seer, true },
		{ "respawnable, not solid, watching the seer", DEAD_DEAD + 1, SOLID_NOT, false, seer, true },
		{ "dead, not solid, watching the blind", DEAD_DEAD, SOLID_NOT, false, blind, false },
		{ "dead but solid, watching the seer", DEAD_DEAD, SOLID_SLIDEBOX, false, seer, false },
		{ "dead, not solid, watching nobody", DEAD_DEAD, SOLID_NOT, false, 0, false },
		{ "dead, not solid, watching an empty slot", DEAD_DEAD, SOLID_NOT, false, emptySlot, false },
		{ "dead, not solid, watching beyond the slots", DEAD_DEAD, SOLID_NOT, false, emptySlot + 1, false },
		{ "dead, not solid, watching himself", DEAD_DEAD, SOLID_NOT, false, viewer, false },
		{ "spectator", DEAD_NO, SOLID_SLIDEBOX, true, 0, true },
		{ "alive again", DEAD_NO, SOLID_SLIDEBOX, false, seer, false },
	};
	// The seer's and the blind player's own sight, as a reference.
	ASSERT_TRUE(SentSteadily(m_Sim, seer, target, true));
	ASSERT_TRUE(m_Sim.WasSentLastFrame(blind, target) == false);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		ASSERT_TRUE(m_Sim.SetDeadFlag(viewer, c.iDeadFlag));
		ASSERT_TRUE(m_Sim.SetSolid(viewer, c.iSolid));
		ASSERT_TRUE(m_Sim.SetSpectator(viewer, c.bSpectator));
		ASSERT_TRUE(m_Sim.SetWatchedPlayer(viewer, c.iWatched));
		EXPECT_TRUE(SentSteadily(m_Sim, viewer, target, c.bSent));
	}
}

// Only the whole auth id "BOT" makes a bot and only "HLTV" a relay. A bot
// is never asked for cvars, sees nobody and is seen through walls; a relay
// is never asked and sees everybody; anybody else is asked and checked.
TEST_F(ShimTest, AuthIdMakesBotsAndRelays)
{
	SimConfig config = DefaultConfig();
	config.bPackForBots = true;
	config.iMaxClients = 16; // a fresh slot per case: a slot's check cycle outlasts its player
	Load(config);
	ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
	BuildWall(m_Sim);
	int enemy = Join("enemy", TEAM_CT);
	m_Sim.SetOrigin(enemy, 500.0f, 0.0f, 0.0f);

	enum Kind { HUMAN, BOT, RELAY };
	struct Case
	{
		const char* pszAuthId; // null: the engine gives none
		Kind eKind;
	} cases[] = {
		{ "BOT", BOT },
		{ "HLTV", RELAY },
		{ "BOTX", HUMAN },
		{ "bot", HUMAN },
		{ "BO", HUMAN },
		{ "hltv", HUMAN },
		{ "HLTV2", HUMAN },
		{ "", HUMAN },
		{ nullptr, HUMAN },
		{ "STEAM_0:1:42", HUMAN },
	};
	int slot = enemy;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszAuthId ? c.pszAuthId : "(no auth id)");
		m_Sim.ClearRecords();
		slot++;
		ASSERT_EQ(m_Sim.ConnectClient("x", c.pszAuthId, slot), slot);
		ASSERT_TRUE(m_Sim.SetTeam(slot, TEAM_T));
		m_Sim.SetOrigin(slot, 0.0f, 0.0f, 0.0f);
		EXPECT_TRUE(SentSteadily(m_Sim, slot, enemy, c.eKind == RELAY));
		EXPECT_TRUE(SentSteadily(m_Sim, enemy, slot, c.eKind == BOT));
		EXPECT_EQ(CheckQueries(m_Sim, slot) > 0, c.eKind == HUMAN);
		ASSERT_TRUE(m_Sim.DisconnectClient(slot));
		m_Sim.RunFrames(2);
	}
}
