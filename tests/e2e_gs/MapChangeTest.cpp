// Map after map: the server clock starts again at every map start, and the
// checks must run on every map as on the first.

#include "ShimFixture.h"

#include <map>
#include <set>

namespace
{
enum
{
	MAPS = 50,
	// 8 s of 0.05 s frames: two query cycles of the cvar check and two
	// interpolation queries per player and map.
	MAP_FRAMES = 160,
	GUEST_LEAVES_AT = 80,
	FLASH_AT = MAP_FRAMES - 10,
};

const char* const CHECKED[] = { "cl_lc", "cl_lw", "cl_movespeedkey", "cl_pitchspeed", "cl_pmanstats",
	"cl_showerror", "cl_showevents", "d_spriteskip", "gl_monolights", "gl_picmip", "lightgamma", "s_a3d",
	"s_show", "texgamma" };
} // namespace

class ShimMapChangeTest : public ShimTest
{
protected:
	// The names the slot was asked for in the recorded frames.
	std::set<std::string> Asked(int slot) const
	{
		std::set<std::string> names;
		for (const SimCvarQuery& query : m_Sim.CvarQueries())
			if (query.iSlot == slot)
				names.insert(query.strName);
		return names;
	}

	void ExpectWholeCycleAndInterp(int slot, const char* who)
	{
		std::set<std::string> names = Asked(slot);
		std::string missing;
		for (const char* name : CHECKED)
			if (!names.count(name))
				missing += std::string(" ") + name;
		if (!names.count("ex_interp"))
			missing += " ex_interp";
		EXPECT_EQ(missing, "") << who << " was not asked these";
	}
};

TEST_F(ShimMapChangeTest, EveryCheckRunsOnEveryMap)
{
	SimConfig config = DefaultConfig();
	config.flFrameTime = 0.05f;
	Load(config);
	ASSERT_TRUE(m_Sim.StartMap("de_map0"));
	BuildWall(m_Sim);
	int wanda = Join("Wanda", TEAM_T);
	int eddie = Join("Eddie", TEAM_CT);
	int mono = Join("Mono", TEAM_T);
	m_Sim.SetClientCvar(mono, "gl_monolights", "1");
	m_Sim.SetOrigin(wanda, 0.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(eddie, 500.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(mono, 0.0f, 100.0f, 0.0f);
	const std::string announced = "[Vorlin] Mono uses \"gl_monolights 1\"";

	for (int map = 0; map < MAPS; map++)
	{
		SCOPED_TRACE("map " + std::to_string(map));
		if (map > 0)
		{
			ASSERT_TRUE(m_Sim.StartMap(("de_map" + std::to_string(map)).c_str()));
			ASSERT_FLOAT_EQ(m_Sim.GetTime(), 1.0f);
			BuildWall(m_Sim);
			// Everybody chooses his team again on the new map.
			ASSERT_TRUE(m_Sim.SetTeam(wanda, TEAM_T));
			ASSERT_TRUE(m_Sim.SetTeam(eddie, TEAM_CT));
			ASSERT_TRUE(m_Sim.SetTeam(mono, TEAM_T));
		}
		ASSERT_TRUE(m_Sim.Errors().empty()) << m_Sim.Errors()[0];
		m_Sim.ClearRecords();
		// A newcomer takes the slot the last one left.
		int guest = Join(("Guest" + std::to_string(map)).c_str(), map % 2 ? TEAM_T : TEAM_CT);
		m_Sim.SetOrigin(guest, -300.0f, 300.0f, 0.0f);
		// The bots of the last map are gone; a bot plugin and the game add
		// theirs again, and a flash in range fades them too.
		for (int slot = 1; slot <= m_Sim.GetConfig().iMaxClients; slot++)
			ASSERT_FALSE(m_Sim.IsFakeClient(slot)) << "slot " << slot;
		int bots[] = { m_Sim.ConnectClient("Tabby", "BOT"), m_Sim.AddGameBot("Gamey") };
		for (int bot : bots)
		{
			ASSERT_GT(bot, 0);
			m_Sim.SetTeam(bot, TEAM_CT);
			m_Sim.SetOrigin(bot, 0.0f, -100.0f, 0.0f);
		}

		for (int frame = 1; frame <= MAP_FRAMES; frame++)
		{
			if (frame == GUEST_LEAVES_AT)
			{
				ExpectWholeCycleAndInterp(guest, "the guest");
				ASSERT_TRUE(m_Sim.DisconnectClient(guest));
				guest = Join(("Visitor" + std::to_string(map)).c_str(), TEAM_CT);
				m_Sim.SetOrigin(guest, -300.0f, -300.0f, 0.0f);
			}
			if (frame == FLASH_AT)
			{
				for (int flashed : { wanda, bots[0], bots[1] })
					ASSERT_TRUE(m_Sim.Flash(flashed, GS_SCREENFADE_UNITS, 10 * GS_SCREENFADE_UNITS, 255));
			}
			m_Sim.RunFrame();
			// The wall hides, whatever the map.
			ASSERT_FALSE(m_Sim.WasSentLastFrame(wanda, eddie)) << "frame " << frame;
			ASSERT_FALSE(m_Sim.WasSentLastFrame(eddie, wanda)) << "frame " << frame;
			// Flashed only from the fade on; the flash of the last map is over.
			ASSERT_EQ(m_Sim.WasSentLastFrame(wanda, mono), frame < FLASH_AT) << "frame " << frame;
		}

		ExpectWholeCycleAndInterp(wanda, "Wanda");
		ExpectWholeCycleAndInterp(eddie, "Eddie");
		ExpectWholeCycleAndInterp(mono, "Mono");
		EXPECT_GE(CountChatLines(announced), 1);
		ASSERT_TRUE(m_Sim.DisconnectClient(guest));
		if (HasFailure())
			return;
	}
}

// A map that ran only 0.3 s holds nothing back on the next: within its first
// frames the next map asks for the interpolation again and runs a whole
// cvar cycle.
TEST_F(ShimMapChangeTest, AShortMapHoldsNoTimerBack)
{
	SimConfig config = DefaultConfig();
	config.flFrameTime = 0.01f;
	Load(config);
	ASSERT_TRUE(m_Sim.StartMap("de_map0"));
	int wanda = Join("Wanda", TEAM_T);
	m_Sim.RunFrames(30);
	ExpectWholeCycleAndInterp(wanda, "Wanda on the short map");

	m_Sim.ClearRecords();
	ASSERT_TRUE(m_Sim.StartMap("de_map1"));
	m_Sim.RunFrames(20);
	std::map<std::string, int> times;
	for (const SimCvarQuery& query : m_Sim.CvarQueries())
		if (query.iSlot == wanda)
			times[query.strName]++;
	EXPECT_EQ(times["ex_interp"], 1);
	for (const char* name : CHECKED)
		EXPECT_GE(times[name], 1) << name;
}
