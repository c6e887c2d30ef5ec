/*
 * Checks the player table by connecting and disconnecting test clients, then reading
 * g_CPlayerManager and its records directly. The cases follow the highest used slot, the fields a
 * disconnect clears, the lookups by index, edict and spectated target, and the marks read from an
 * auth id. The server is set up with eight slots, so 1 to 8 are valid and 0 and 9 lie just
 * outside.
 */
#include "CoreFixture.h"

#include "AuthId.h"
#include "CPlayerManager.h"

#include <string.h>

#include <string>

namespace
{

class PlayerManagerTest : public CoreTest
{
protected:
	void SetUp() override { NewServer(8); }
	void Put(int slot) { Server().Connect(slot, TestClient()); }
	int Highest() { return g_CPlayerManager.m_iHighestIndex; }
};

TEST_F(PlayerManagerTest, HighestSlotFollowsPutInsAndDisconnects)
{
	Put(2);
	Put(5);
	Put(7);
	EXPECT_EQ(Highest(), 7);
	Put(3);
	EXPECT_EQ(Highest(), 7);
	Server().Disconnect(7);
	// Slot 6 was never filled, so the highest falls from 7 past it to 5.
	EXPECT_EQ(Highest(), 5);
	Server().Disconnect(2);
	EXPECT_EQ(Highest(), 5);
	// With 3 gone first, the leaving of 5 finds no lower slot in use, and the highest becomes 0,
	// which is no player's slot.
	Server().Disconnect(3);
	Server().Disconnect(5);
	EXPECT_EQ(Highest(), 0);
}

TEST_F(PlayerManagerTest, DisconnectClearsIdentityButKeepsTheVectors)
{
	Put(4);
	// The record is taken from the table itself, because a lookup by index gives null once the
	// slot is empty.
	CPlayer* p = &g_CPlayerManager.m_pPlayers[4];
	p->m_flInterp = 0.1f;
	float* origin = p->m_pvecOrigin;
	Server().Disconnect(4);
	EXPECT_FALSE(p->m_bInUse);
	EXPECT_EQ(p->m_iIndex, 0);
	EXPECT_EQ(p->m_pEdict, nullptr);
	EXPECT_STREQ(p->m_szAuthId, "");
	// The origin pointer and the interp value outlast the player, so m_bInUse, not these, tells
	// whether the record is live.
	EXPECT_EQ(p->m_pvecOrigin, origin);
	EXPECT_FLOAT_EQ(p->m_flInterp, 0.1f);
}

TEST_F(PlayerManagerTest, DisconnectOfAnUnknownEntityLeavesThePlayers)
{
	Put(3);
	g_CPlayerManager.OnClientDisconnect(Server().GetEdict(6));
	EXPECT_EQ(Highest(), 3);
	EXPECT_TRUE(g_CPlayerManager.IsPlayer(3));
}

TEST_F(PlayerManagerTest, LookupsOutsideTheSlotsFindNobody)
{
	Put(1);
	Put(8);
	// Below the first slot, negative, one past the last, and a valid slot that nobody took.
	const int indices[] = { 0, -1, 9, 2 };
	for (int i : indices)
		EXPECT_EQ(g_CPlayerManager.GetPlayerByIndex(i), nullptr) << i;
	EXPECT_EQ(g_CPlayerManager.GetPlayerByIndex(8), &g_CPlayerManager.m_pPlayers[8]);

	CPlayer* spectator = Server().GetPlayer(1);
	const int watched[] = { 0, 9, 2 };
	for (int w : watched)
	{
		Server().GetEdict(1)->iSpectated = w;
		EXPECT_EQ(g_CPlayerManager.GetSpectatedPlayerByPlayer(spectator), nullptr) << w;
	}
	Server().GetEdict(1)->iSpectated = 8;
	EXPECT_EQ(g_CPlayerManager.GetSpectatedPlayerByPlayer(spectator), Server().GetPlayer(8));
}

TEST_F(PlayerManagerTest, EdictLookupFindsOnlyInUseRecords)
{
	Put(2);
	Put(5);
	Server().Disconnect(5);
	struct
	{
		const void* pEdict;
		CPlayer* pFound;
	} cases[] = {
		{ Server().GetEdict(2), &g_CPlayerManager.m_pPlayers[2] },
		{ Server().GetEdict(5), nullptr }, // left
		{ Server().GetEdict(3), nullptr }, // never connected
		{ Server().GetEdict(0), nullptr },
		{ nullptr, nullptr },
	};
	// An emptied record has a null m_pEdict, so comparing pointers alone would let the null row
	// match it.
	for (const auto& c : cases)
		EXPECT_EQ(g_CPlayerManager.FindByEdict(c.pEdict), c.pFound) << c.pEdict;
}

// A bot by either mark: the engine made him (a fake client), or his auth id
// is the whole "BOT" or "ID_BOT". A relay is never a bot.
TEST_F(PlayerManagerTest, BotsByEitherMarkAndRelaysByTheWholeAuthId)
{
	struct
	{
		const char* pszAuthId;
		bool bFake;
		bool bBot;
		bool bHLTV;
	} cases[] = {
		{ "BOT", false, true, false },
		{ "HLTV", false, false, true },
		{ "bot", false, false, false },
		{ "BOTX", false, false, false },
		{ "BO", false, false, false },
		{ "hltv", false, false, false },
		{ "HLTV ", false, false, false },
		{ "", false, false, false },
		{ "STEAM_0:0:1", false, false, false },
		{ "ID_BOT", false, true, false },
		{ "id_bot", false, false, false },
		{ "ID_BOTX", false, false, false },
		{ "ID_LAN", false, false, false },
		{ "ID_LAN", true, true, false },
		{ "BOT", true, true, false },
		{ "", true, true, false },
		{ "HLTV", true, false, true },
	};
	// Letter case, a missing letter or one added character, even a trailing space, spoils the
	// match. For "HLTV" with bFake set, the relay mark wins and the bot mark stays off.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.pszAuthId) + (c.bFake ? " fake" : ""));
		TestClient client;
		client.pszAuthId = c.pszAuthId;
		client.bFake = c.bFake;
		Server().Connect(1, client);
		CPlayer* p = Server().GetPlayer(1);
		EXPECT_EQ(p->m_bIsBot, c.bBot);
		EXPECT_EQ(p->m_bIsHLTV, c.bHLTV);
		EXPECT_STREQ(p->m_szAuthId, c.pszAuthId);
		Server().Disconnect(1);
	}
	// No auth id at all is neither.
	bool bot = true, hltv = true;
	// Both flags start as true, so the call has to write false to them and not just leave them
	// alone.
	VrlReadAuthId(nullptr, false, &bot, &hltv);
	EXPECT_FALSE(bot);
	EXPECT_FALSE(hltv);
}

// The record keeps its own copy, cut to its buffer: the engine's text may
// change under it.
TEST_F(PlayerManagerTest, TheAuthIdIsACopyCutToFit)
{
	char engineText[200];
	memset(engineText, 'A', sizeof(engineText) - 1);
	engineText[sizeof(engineText) - 1] = '\0';
	char record[VRL_AUTHID_SIZE];
	VrlCopyAuthId(record, engineText);
	EXPECT_EQ(std::string(record), std::string(VRL_AUTHID_SIZE - 1, 'A'));
	// The fourth byte is the terminator.
	memcpy(engineText, "BOT", 4);
	VrlCopyAuthId(record, engineText);
	engineText[0] = 'X';
	EXPECT_STREQ(record, "BOT");
	VrlCopyAuthId(record, nullptr);
	EXPECT_STREQ(record, "");
}

TEST_F(PlayerManagerTest, SlotsOutsideTheTableAreIgnored)
{
	// Both calls pass the edict of slot 1, so only the slot number can make them fail.
	g_CPlayerManager.FillSlot(0, Server().GetEdict(1));
	g_CPlayerManager.FillSlot(9, Server().GetEdict(1));
	EXPECT_EQ(Highest(), 0);
	EXPECT_EQ(g_CPlayerManager.m_iCount, 0);
}

} // namespace
