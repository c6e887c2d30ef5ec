// Fake clients and older engines. A fake client has no connection: the
// engine stops on a cvar query or a message for one client sent to it, so
// the library sends it neither, whether the bot joined through the game
// table or the game made it past the table. An older engine's table lacks
// the newer entries: what needs them stays off and says so once.

#include "ShimFixture.h"

#include <string>
#include <vector>

namespace
{
enum
{
	MINUTE_OF_FRAMES = 6000, // 60 s at the default 0.01 s a frame
	INTERP_INTERVAL_FRAMES = 400,
};

const char INTERP[] = "ex_interp";
const char NO_QUERY_LINE[] = "[VRL] the engine has no pfnQueryClientCvarValue2 (too old): CvarCheck off, ex_interp not asked\n";
const char NO_AUTH_LINE[] = "[VRL] the engine has no pfnGetPlayerAuthId (too old): bots and relays count as players\n";

int CountQueries(const CGoldSrcSim& sim, int slot, const char* name)
{
	int count = 0;
	for (const SimCvarQuery& query : sim.CvarQueries())
		if (query.iSlot == slot && (!name || query.strName == name))
			count++;
	return count;
}

// The other players in the viewer's last update.
std::vector<int> OthersSent(const CGoldSrcSim& sim, int viewer)
{
	std::vector<int> others;
	for (int player : sim.LastSentPlayers(viewer))
		if (player != viewer)
			others.push_back(player);
	return others;
}

bool Contains(const std::vector<int>& list, int value)
{
	for (int entry : list)
		if (entry == value)
			return true;
	return false;
}
} // namespace

// Behind the wall (x 200 to 300): the counter-terrorist and two bots of his
// team; before it the terrorist and the game's own bot.
TEST_F(ShimTest, NoBotIsAskedInAMinuteAndEveryHumanIsAskedHisInterpolation)
{
	SimConfig config = DefaultConfig();
	config.bPackForBots = true;
	Load(config);
	ASSERT_TRUE(m_Sim.StartMap("de_bots"));
	BuildWall(m_Sim);
	int terrorist = Join("terrorist", TEAM_T);
	int counter = Join("counter", TEAM_CT);
	int tableBot = m_Sim.ConnectClient("plugin bot", "BOT");
	// The Half-Life SDK's player spawn keeps none of the engine's flags but
	// FL_PROXY: the auth id still marks the bot.
	int spawnedBot = m_Sim.ConnectClient("spawned bot", "BOT");
	int gameBot = m_Sim.AddGameBot("game bot");
	ASSERT_GT(tableBot, 0);
	ASSERT_GT(spawnedBot, 0);
	ASSERT_GT(gameBot, 0);
	m_Sim.GetVars(spawnedBot)->flags &= ~FL_FAKECLIENT;
	ASSERT_TRUE(m_Sim.SetTeam(tableBot, TEAM_CT));
	ASSERT_TRUE(m_Sim.SetTeam(spawnedBot, TEAM_CT));
	ASSERT_TRUE(m_Sim.SetTeam(gameBot, TEAM_T));
	m_Sim.SetOrigin(terrorist, 0.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(gameBot, 0.0f, 100.0f, 0.0f);
	m_Sim.SetOrigin(counter, 500.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(tableBot, 500.0f, 100.0f, 0.0f);
	m_Sim.SetOrigin(spawnedBot, 500.0f, -100.0f, 0.0f);
	m_Sim.SetDefaultClientCvar(INTERP, "0.1");

	for (int frame = 0; frame < MINUTE_OF_FRAMES; frame++)
	{
		m_Sim.RunFrame();
		ASSERT_TRUE(m_Sim.Errors().empty()) << "frame " << frame << ": " << m_Sim.Errors()[0];
	}
	for (int human : { terrorist, counter })
	{
		SCOPED_TRACE(human);
		EXPECT_GE(CountQueries(m_Sim, human, INTERP), MINUTE_OF_FRAMES / INTERP_INTERVAL_FRAMES);
		EXPECT_GT(CountQueries(m_Sim, human, "gl_monolights"), 0);
	}
	for (int bot : { tableBot, spawnedBot, gameBot })
		EXPECT_EQ(CountQueries(m_Sim, bot, nullptr), 0) << "bot in slot " << bot;

	// The wall withholds the human enemy; a bot target is always sent; a
	// bot's own client gets nobody the library knows of. The game's bot is
	// no client the library knows of: it is sent, and gets everybody.
	EXPECT_FALSE(m_Sim.WasSentLastFrame(terrorist, counter));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(terrorist, tableBot));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(terrorist, spawnedBot));
	EXPECT_TRUE(m_Sim.WasSentLastFrame(counter, gameBot));
	for (int bot : { tableBot, spawnedBot })
		EXPECT_EQ(OthersSent(m_Sim, bot), std::vector<int>{ gameBot }) << "bot in slot " << bot;
	std::vector<int> gameBotGets = OthersSent(m_Sim, gameBot);
	for (int other : { terrorist, counter, tableBot, spawnedBot })
		EXPECT_TRUE(Contains(gameBotGets, other)) << other;
}

// Planted fault: a put-in-server handler that stopped telling the core of
// the join would leave the earlier flash running.
TEST_F(ShimTest, APlayerPutInServerAgainOnTheSameMapIsNoLongerFlashed)
{
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int other = Join("other", TEAM_CT);
	m_Sim.SetOrigin(other, 100.0f, 0.0f, 0.0f);
	m_Sim.RunFrame();
	ASSERT_TRUE(m_Sim.WasSentLastFrame(viewer, other));
	ASSERT_TRUE(m_Sim.Flash(viewer, 0, 60 * GS_SCREENFADE_UNITS, 255));
	m_Sim.RunFrame();
	ASSERT_FALSE(m_Sim.WasSentLastFrame(viewer, other));

	ASSERT_TRUE(m_Sim.EnterClient(viewer));
	m_Sim.RunFrame();
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, other));
}

struct ShortTableCase
{
	const char* pszName;
	int iEntries;       // the engine's table ends before this entry
	bool bAuthIds;
};

class ShimShortTableTest : public ShimTest, public ::testing::WithParamInterface<ShortTableCase>
{
};

// An older engine's table ends before entry 143, or lacks only the query:
// the entries past its end hold whatever follows it, none of it the
// engine's code (each a trap when called), and are taken for absent.
TEST_P(ShimShortTableTest, NoEntryPastTheTableIsCalledAndWhatNeedsOneStaysOffAndSaysSoOnce)
{
	const ShortTableCase& c = GetParam();
	SimConfig config = DefaultConfig();
	config.iEngineEntries = c.iEntries;
	config.bPackForBots = true;
	Load(config);
	ASSERT_TRUE(m_Sim.StartMap("de_old"));
	BuildWall(m_Sim);
	int terrorist = Join("terrorist", TEAM_T);
	int counter = Join("counter", TEAM_CT);
	int bot = m_Sim.ConnectClient("bot", "BOT");
	ASSERT_GT(bot, 0);
	ASSERT_TRUE(m_Sim.SetTeam(bot, TEAM_CT));
	m_Sim.SetOrigin(counter, 500.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(bot, 500.0f, 100.0f, 0.0f);
	m_Sim.RunFrames(500);
	// The map change drops the bot, whose plugin adds him again; the humans
	// choose their teams again.
	ASSERT_TRUE(m_Sim.StartMap("de_old2"));
	EXPECT_FALSE(m_Sim.IsConnected(bot));
	BuildWall(m_Sim);
	ASSERT_TRUE(m_Sim.SetTeam(terrorist, TEAM_T));
	ASSERT_TRUE(m_Sim.SetTeam(counter, TEAM_CT));
	ASSERT_EQ(m_Sim.ConnectClient("bot", "BOT", bot), bot);
	ASSERT_TRUE(m_Sim.SetTeam(bot, TEAM_CT));
	m_Sim.SetOrigin(bot, 500.0f, 100.0f, 0.0f);
	m_Sim.RunFrames(500);

	EXPECT_TRUE(m_Sim.CvarQueries().empty());
	EXPECT_EQ(CountConsole(NO_QUERY_LINE), 1);
	EXPECT_EQ(CountConsole(NO_AUTH_LINE), c.bAuthIds ? 0 : 1);
	// The wall works on; without auth ids the bot counts as a player: he is
	// withheld behind the wall, and his own client is tested like anybody's.
	EXPECT_FALSE(m_Sim.WasSentLastFrame(terrorist, counter));
	EXPECT_EQ(m_Sim.WasSentLastFrame(terrorist, bot), c.bAuthIds);
	EXPECT_EQ(OthersSent(m_Sim, bot).empty(), c.bAuthIds);
	// The check's state is told as it is.
	m_Sim.ClearRecords();
	m_Sim.ServerConsole("vrl_cvarcheck");
	EXPECT_EQ(CountConsole("[VRL] CvarCheck is disabled"), 1) << m_Sim.ConsoleText();
}

INSTANTIATE_TEST_SUITE_P(OlderEngine, ShimShortTableTest,
	::testing::Values(
		ShortTableCase{ "From143", 143, false },
		ShortTableCase{ "From156", 156, true }),
	[](const ::testing::TestParamInfo<ShortTableCase>& p) { return std::string(p.param.pszName); });
