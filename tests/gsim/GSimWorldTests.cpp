// What the game writes (text and screen-fade messages) and what it traces.

#include "GSimFixture.h"

TEST(GSimTextMessage, RendersAsAClientWould)
{
	struct Case
	{
		std::vector<std::string> Strings;
		const char* pszRendered;
	};
	const Case cases[] = {
		{ { "[Vorlin] plain text" }, "[Vorlin] plain text" },
		{ { "%s says %s", "bob", "hi" }, "bob says hi" },
		{ { "#Cstrike_Chat_All", "bob", "#Game_x" }, "<loc:#Cstrike_Chat_All|bob|<loc:#Game_x>>" },
		{ { "100%% sure %d" }, "100% sure <fmt:%d>" },
		{ { "name %s" }, "name <fmt:%s>" },
		{ { "trailing %" }, "trailing <fmt:%>" },
		{ { "%s", "#key" }, "<loc:#key>" },
		{ {}, "" },
	};
	for (const Case& c : cases)
		EXPECT_EQ(CGoldSrcSim::RenderTextMessage(c.Strings), c.pszRendered);
}

TEST_F(CGSimTest, TextMessageBecomesAChatLine)
{
	Eng().pfnMessageBegin(MSG_ALL, GS_MSG_TEXT, nullptr, nullptr);
	Eng().pfnWriteByte(HUD_PRINTTALK);
	Eng().pfnWriteString("[Vorlin] %s has #cheats");
	Eng().pfnMessageEnd();
	EXPECT_EQ(m_Sim.ChatLines(), std::vector<std::string>{ "[Vorlin] <fmt:%s> has #cheats" });
	ASSERT_EQ(m_Sim.TextMessages().size(), 1u);
	EXPECT_EQ(m_Sim.TextMessages()[0].iReceiver, 0);
	EXPECT_EQ(m_Sim.TextMessages()[0].Strings, std::vector<std::string>{ "[Vorlin] %s has #cheats" });

	// A write outside a message is an engine fault.
	Eng().pfnWriteByte(1);
	EXPECT_EQ(m_Sim.Errors().size(), 1u);
	m_Sim.ClearRecords();
}

TEST_F(CGSimTest, GameWritesScreenFadesThroughItsTable)
{
	int slot = m_Sim.ConnectClient("alice");
	m_Sim.SetTime(100.0f);
	ASSERT_TRUE(m_Sim.Flash(slot, 512, 4096, 255));
	ASSERT_TRUE(m_Sim.Flash(0, 0, 0, 200));
	ASSERT_EQ(m_Sim.ScreenFades().size(), 2u);
	const SimScreenFade& one = m_Sim.ScreenFades()[0];
	EXPECT_EQ(one.iReceiver, slot);
	EXPECT_EQ(one.iDuration, 512);
	EXPECT_EQ(one.iHoldTime, 4096);
	EXPECT_EQ(one.iFlags, 0);
	EXPECT_EQ(one.iRed + one.iGreen + one.iBlue, 3 * 255);
	EXPECT_EQ(one.iAlpha, 255);
	EXPECT_TRUE(one.bComplete);
	EXPECT_FLOAT_EQ(one.flTime, 100.0f);
	EXPECT_EQ(m_Sim.UserMessages()[0].iDest, MSG_ONE);
	EXPECT_EQ(m_Sim.ScreenFades()[1].iReceiver, 0);
	EXPECT_EQ(m_Sim.ScreenFades()[1].iAlpha, 200);
	EXPECT_EQ(m_Sim.UserMessages()[1].iDest, MSG_ALL);
}

class CGSimTraceTest : public CGSimTest
{
protected:
	void SetUp() override
	{
		CGSimTest::SetUp();
		m_iViewer = m_Sim.ConnectClient("viewer");
		m_iTarget = m_Sim.ConnectClient("target");
		m_Sim.SetOrigin(m_iViewer, 0, 0, 0);
		m_Sim.SetOrigin(m_iTarget, 500, 0, 0);
	}

	TraceResult Trace(const float* start, const float* end, int flags, edict_t* skip)
	{
		TraceResult tr;
		Eng().pfnTraceLine(start, end, flags, skip, &tr);
		return tr;
	}

	int m_iViewer = 0;
	int m_iTarget = 0;
};

TEST_F(CGSimTraceTest, LinesHitBoxesOfTheirEntities)
{
	const float start[3] = { 0, 0, 17 };
	const float end[3] = { 500, 0, 17 };
	edict_t* viewer = m_Sim.GetEdict(m_iViewer);
	edict_t* target = m_Sim.GetEdict(m_iTarget);

	// Open field: ignoring monsters nothing is hit; otherwise the target's body.
	TraceResult clear = Trace(start, end, ignore_monsters, viewer);
	EXPECT_EQ(clear.flFraction, 1.0f);
	EXPECT_EQ(clear.pHit, nullptr);
	TraceResult body = Trace(start, end, dont_ignore_monsters, viewer);
	EXPECT_LT(body.flFraction, 1.0f);
	EXPECT_EQ(body.pHit, target);
	// The body follows the entity.
	m_Sim.SetOrigin(m_iTarget, 500, 300, 0);
	EXPECT_EQ(Trace(start, end, dont_ignore_monsters, viewer).flFraction, 1.0f);
	m_Sim.SetOrigin(m_iTarget, 500, 0, 0);
	// A player who is not solid has no body, until he is again.
	ASSERT_TRUE(m_Sim.SetSolid(m_iTarget, SOLID_NOT));
	EXPECT_EQ(target->v.solid, SOLID_NOT);
	EXPECT_EQ(Trace(start, end, dont_ignore_monsters, viewer).pHit, nullptr);
	ASSERT_TRUE(m_Sim.SetSolid(m_iTarget, SOLID_SLIDEBOX));
	EXPECT_EQ(Trace(start, end, dont_ignore_monsters, viewer).pHit, target);

	const float doorMins[3] = { 300, -50, -50 }, doorMaxs[3] = { 310, 50, 100 };
	const float crateMins[3] = { 100, -20, -20 }, crateMaxs[3] = { 140, 20, 40 };
	int door = m_Sim.CreateBoxEntity("func_door_rotating", doorMins, doorMaxs);
	int crate = m_Sim.CreateBoxEntity("func_wall", crateMins, crateMaxs);
	ASSERT_GT(door, 0);
	EXPECT_FALSE(m_Sim.LastCreateFoundExport()); // the stand-in has no such class

	// Nearest box first; the hit entity's class name is where the engine keeps it.
	TraceResult hit = Trace(start, end, ignore_monsters, viewer);
	EXPECT_EQ(hit.pHit, m_Sim.GetEdict(crate));
	EXPECT_NEAR(hit.flFraction, 100.0f / 500.0f, 1e-5f);
	EXPECT_NEAR(hit.vecEndPos[0], 100.0f, 1e-3f);
	EXPECT_STREQ(m_Sim.Globals()->pStringBase + hit.pHit->v.classname, "func_wall");
	// Skipping the crate, the line goes on to the door.
	TraceResult next = Trace(hit.vecEndPos, end, ignore_monsters, hit.pHit);
	EXPECT_EQ(next.pHit, m_Sim.GetEdict(door));
	EXPECT_STREQ(m_Sim.Globals()->pStringBase + next.pHit->v.classname, "func_door_rotating");

	// World geometry belongs to entity 0.
	m_Sim.RemoveEntity(crate);
	m_Sim.RemoveEntity(door);
	const float wallMins[3] = { 200, -500, -500 }, wallMaxs[3] = { 220, 500, 500 };
	m_Sim.AddWorldBox(wallMins, wallMaxs);
	TraceResult wall = Trace(start, end, ignore_monsters, viewer);
	EXPECT_EQ(wall.pHit, m_Sim.GetEdict(0));
	EXPECT_STREQ(m_Sim.Globals()->pStringBase + wall.pHit->v.classname, "worldspawn");
	EXPECT_GT(m_Sim.World().m_llTraces, 0);
}
