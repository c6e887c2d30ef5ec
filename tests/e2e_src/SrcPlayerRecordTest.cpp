// The player record of vorlin_src as the decisions show it: bots and relays
// from the auth id and the player info, spectators by team, a dead viewer
// seeing through the player he watches.

#include "SrcFixture.h"

namespace
{

class SrcPlayerRecordTest : public CSrcTest
{
};

// A bot's client gets nobody but itself and the cvar check never asks it; a
// relay gets everybody and is never asked either; anyone else is asked and,
// with no wall, gets everybody.
TEST_P(SrcPlayerRecordTest, BotsAndRelays)
{
	struct Case
	{
		const char* pszName;
		const char* pszAuthId;
		bool bFake;
		bool bHLTV;
		bool bBot;    // gets nobody but itself
		bool bAsked;
	} cases[] = {
		{ "auth BOT", "BOT", false, false, true, false },
		{ "fake client", "STEAM_0:0:7", true, false, true, false },
		{ "relay", "HLTV", false, true, false, false },
		{ "fake relay", "BOT", true, true, false, false },
		{ "auth bot", "bot", false, false, false, true },
		{ "human", "STEAM_0:0:8", false, false, false, true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		SrcSimConfig config = Config(Loader());
		config.bUpdateBots = true;
		LoadAndStart(config);
		int mate = Join("mate", TEAM_T);
		int enemy = Join("enemy", TEAM_CT);
		SrcClientDesc desc;
		desc.strName = "subject";
		desc.strAuthId = c.pszAuthId;
		desc.bFake = c.bFake;
		desc.bHLTV = c.bHLTV;
		int subject = m_Sim.ConnectClient(desc);
		ASSERT_NE(subject, 0);
		m_Sim.SetTeam(subject, TEAM_T);
		m_Sim.SetOrigin(mate, 100.0f, 0.0f, 0.0f);
		m_Sim.SetOrigin(enemy, 0.0f, 100.0f, 0.0f);
		m_Sim.RunFrames(CVAR_PASS_FRAMES);
		EXPECT_EQ(m_Sim.LastSentPlayers(subject).size(), c.bBot ? 1u : 3u);
		bool asked = false;
		for (const SrcCvarQuery& query : m_Sim.CvarQueries())
			asked = asked || (query.iSlot == subject && query.strName != "cl_interp");
		EXPECT_EQ(asked, c.bAsked);
	}
}

// Behind a wall from the enemy: a spectator (team 1) sees him; a dead
// viewer without a body sees him through the teammate he chases, but not
// in another observer mode.
TEST_P(SrcPlayerRecordTest, SpectatorsAndWatchers)
{
	struct Case
	{
		const char* pszName;
		int iTeam;
		int iHealth;
		int iSolid;
		int iObserverMode;
		bool bSent;
	} cases[] = {
		{ "alive", TEAM_T, 100, SOLID_BBOX, 0, false },
		{ "spectator team", TEAM_SPECTATOR, 100, SOLID_BBOX, 0, true },
		{ "dead chasing the mate", TEAM_T, 0, 0, OBS_MODE_CHASE, true },
		{ "dead in eye mode", TEAM_T, 0, 0, 4, false },
		{ "dead but solid", TEAM_T, 0, SOLID_BBOX, OBS_MODE_CHASE, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		LoadAndStart();
		ASSERT_GE(m_Sim.AddWorldBox(Vector{ 200.0f, -200.0f, -1000.0f }, Vector{ 300.0f, 200.0f, 1000.0f }), 0);
		int viewer = Join("viewer", TEAM_T);
		int mate = Join("mate", TEAM_T);
		int enemy = Join("enemy", TEAM_CT);
		m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
		m_Sim.SetOrigin(mate, 400.0f, 0.0f, 0.0f);
		m_Sim.SetOrigin(enemy, 500.0f, 0.0f, 0.0f);
		m_Sim.SetTeam(viewer, c.iTeam);
		m_Sim.SetHealth(viewer, c.iHealth);
		m_Sim.SetSolidType(viewer, c.iSolid);
		m_Sim.SetObserver(viewer, c.iObserverMode, mate);
		m_Sim.RunFrames(3);
		EXPECT_EQ(m_Sim.WasSentLastFrame(viewer, enemy), c.bSent);
	}
}

// Players come and go and the game builds a new entity where an old one
// stood: each player entity keeps its veto, whichever slot had the address
// before.
TEST_P(SrcPlayerRecordTest, EntitiesAtReusedAddressesKeepTheirVeto)
{
	LoadAndStart();
	ASSERT_GE(m_Sim.AddWorldBox(Vector{ 200.0f, -200.0f, -1000.0f }, Vector{ 300.0f, 200.0f, 1000.0f }), 0);
	int viewer = Join("viewer", TEAM_T);
	m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
	for (int round = 0; round < 4; round++)
	{
		SCOPED_TRACE(testing::Message() << "round " << round);
		int first = Join("first", TEAM_CT);
		m_Sim.DisconnectClient(first);
		// Another slot, likely the freed entity's memory.
		SrcClientDesc desc;
		desc.strName = "second";
		desc.iSlot = first + 1;
		int second = m_Sim.ConnectClient(desc);
		ASSERT_NE(second, 0);
		m_Sim.SetTeam(second, TEAM_CT);
		m_Sim.SetOrigin(second, 500.0f, 0.0f, 0.0f);
		// The first slot filled again.
		int third = Join("third", TEAM_CT);
		m_Sim.SetOrigin(third, 500.0f, 50.0f, 0.0f);
		m_Sim.RunFrames(3);
		EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, second));
		EXPECT_FALSE(m_Sim.WasSentLastFrame(viewer, third));
		m_Sim.DisconnectClient(second);
		m_Sim.DisconnectClient(third);
	}
}

VRL_BOTH_LOADERS(SrcPlayerRecordTest);

} // namespace
