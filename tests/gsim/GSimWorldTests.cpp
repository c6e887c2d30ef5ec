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

namespace
{
// A message from begin to end: writes of n bytes as one string (n - 1
// characters and the terminator), n = 0 for none.
void SendMessage(const enginefuncs_t& eng, int dest, int type, edict_t* receiver, int bytes)
{
	eng.pfnMessageBegin(dest, type, nullptr, receiver);
	if (bytes > 0)
		eng.pfnWriteString(std::string(static_cast<size_t>(bytes - 1), 'x').c_str());
	eng.pfnMessageEnd();
}

void WriteFade(const enginefuncs_t& eng)
{
	for (int value : { 4096, 4096, 0 })
		eng.pfnWriteShort(value);
	for (int value : { 255, 255, 255, 255 })
		eng.pfnWriteByte(value);
}
} // namespace

// The engine's rules for a message, each an engine fault except the drop
// of a number no user message has. The stand-in registers its messages as
// Counter-Strike does: the text message (variable size) is 77, the screen
// fade (10 bytes) 98.
TEST_F(CGSimTest, MessagesFollowTheEnginesRules)
{
	ASSERT_EQ(m_Sim.UserMessageId("TextMsg"), GS_MSG_TEXT);
	ASSERT_EQ(m_Sim.UserMessageId("ScreenFade"), GS_MSG_SCREENFADE);
	int human = m_Sim.ConnectClient("alice");
	int empty = human + 1;
	int knife = m_Sim.CreateEntity("weapon_knife");
	ASSERT_GT(human, 0);
	ASSERT_GT(knife, m_Sim.GetConfig().iMaxClients);

	struct Case
	{
		const char* pszWhat;
		int iDest;
		int iType;
		int iReceiver;        // entity index, -1 for none
		int iBytes;
		bool bFault;
		bool bSent;
		const char* pszConsole; // a console line, or null
	};
	const Case cases[] = {
		{ "one client, no receiver", MSG_ONE, GS_MSG_TEXT, -1, 4, true, false, nullptr },
		{ "one client unreliable, no receiver", MSG_ONE_UNRELIABLE, GS_MSG_TEXT, -1, 4, true, false, nullptr },
		{ "broadcast with a receiver", MSG_BROADCAST, GS_MSG_TEXT, human, 4, true, true, nullptr },
		{ "all with a receiver", MSG_ALL, GS_MSG_TEXT, human, 4, true, true, nullptr },
		{ "init with a receiver", MSG_INIT, GS_MSG_TEXT, human, 4, true, true, nullptr },
		{ "pvs with a receiver", MSG_PVS, GS_MSG_TEXT, human, 4, true, true, nullptr },
		{ "pas with a receiver", MSG_PAS, GS_MSG_TEXT, human, 4, true, true, nullptr },
		{ "reliable pvs with a receiver", MSG_PVS_R, GS_MSG_TEXT, human, 4, true, true, nullptr },
		{ "reliable pas with a receiver", MSG_PAS_R, GS_MSG_TEXT, human, 4, true, true, nullptr },
		{ "spectators with a receiver", MSG_SPEC, GS_MSG_TEXT, human, 4, true, true, nullptr },
		{ "type 0", MSG_ALL, 0, -1, 4, true, true, nullptr },
		{ "unknown destination", 10, GS_MSG_TEXT, -1, 4, true, false, nullptr },
		{ "variable size at the limit", MSG_ALL, GS_MSG_TEXT, -1, SIM_MAX_USER_MESSAGE_BYTES, false, true, nullptr },
		{ "variable size over the limit", MSG_ONE, GS_MSG_TEXT, human, SIM_MAX_USER_MESSAGE_BYTES + 1, true, false, nullptr },
		{ "fixed size short", MSG_ALL, GS_MSG_SCREENFADE, -1, 9, true, false, nullptr },
		{ "fixed size long", MSG_ONE, GS_MSG_SCREENFADE, human, 11, true, false, nullptr },
		{ "no such user message", MSG_ALL, 200, -1, 4, false, false, "unknown user message 200" },
		{ "an engine message of any size", MSG_ALL, 23, -1, 300, false, true, nullptr },
		{ "one client to a slot without a client", MSG_ONE, GS_MSG_TEXT, empty, 4, false, false, nullptr },
		{ "one client to an entity that is no client", MSG_ONE, GS_MSG_TEXT, knife, 4, true, false, nullptr },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszWhat);
		SendMessage(Eng(), c.iDest, c.iType, c.iReceiver < 0 ? nullptr : m_Sim.GetEdict(c.iReceiver), c.iBytes);
		EXPECT_EQ(m_Sim.Errors().size(), c.bFault ? 1u : 0u);
		ASSERT_EQ(m_Sim.UserMessages().size(), 1u);
		EXPECT_EQ(m_Sim.UserMessages()[0].bSent, c.bSent);
		EXPECT_EQ(m_Sim.ConsoleText().find("unknown user message") != std::string::npos, c.pszConsole != nullptr);
		if (c.pszConsole)
		{
			EXPECT_TRUE(m_Sim.ConsoleContains(c.pszConsole));
		}
		m_Sim.ClearRecords();
	}

	// A message begun while another is open; a whole fade to one client passes.
	Eng().pfnMessageBegin(MSG_ONE, GS_MSG_SCREENFADE, nullptr, m_Sim.GetEdict(human));
	Eng().pfnMessageBegin(MSG_ONE, GS_MSG_SCREENFADE, nullptr, m_Sim.GetEdict(human));
	WriteFade(Eng());
	Eng().pfnMessageEnd();
	EXPECT_EQ(m_Sim.Errors().size(), 1u);
	ASSERT_EQ(m_Sim.ScreenFades().size(), 1u);
	EXPECT_TRUE(m_Sim.ScreenFades()[0].bComplete);
	m_Sim.ClearRecords();

	// The numbers stay over a map change, and a name given again keeps its number.
	ASSERT_TRUE(m_Sim.StartMap("de_next"));
	EXPECT_EQ(m_Sim.UserMessageId("TextMsg"), GS_MSG_TEXT);
	EXPECT_EQ(Eng().pfnRegUserMsg("ScreenFade", 10), GS_MSG_SCREENFADE);
	EXPECT_EQ(Eng().pfnRegUserMsg("NewMessage", 2), GS_MSG_SCREENFADE + 1);
	EXPECT_EQ(Eng().pfnRegUserMsg("NameOfTwelve", 2), 0);
	EXPECT_EQ(Eng().pfnRegUserMsg("TooLarge", SIM_MAX_USER_MESSAGE_BYTES + 1), 0);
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
