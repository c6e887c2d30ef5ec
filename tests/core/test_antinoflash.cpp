// The anti-noflash module: when a player counts as flashed, and what
// clears the state.

#include "AddressLimit.h"
#include "CoreFixture.h"

#include "CPlayerManager.h"

#include <math.h>
#include <stdio.h>
#if defined(__linux__)
#include <unistd.h>
#endif

namespace
{

class AntiNoFlashTest : public CoreTest
{
protected:
	void SetUp() override
	{
		StartCore();
		Join(1);
		Join(2);
	}

	CAntiNoFlash& Nf() { return Core().m_AntiNoFlash; }
	CPlayer* Player(int slot) { return Server().GetPlayer(slot); }
	bool Flashed(int slot) { return Nf().IsPlayerFlashed(Player(slot)); }
	float Now() { return Server().GetTime(); }
};

TEST_F(AntiNoFlashTest, FlashedOnlyWhileTheEndLiesStrictlyInTheFuture)
{
	struct Case
	{
		const char* pszName;
		float flEnd; // relative to now, except where said
		bool bFlashed;
	} cases[] = {
		{ "ends now", 0.0f, false },
		{ "ends later", 0.5f, true },
		{ "ended before", -0.5f, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		Nf().OnPlayerFlash(Player(1), Now() + c.flEnd);
		EXPECT_EQ(Flashed(1), c.bFlashed);
		EXPECT_FALSE(Flashed(2));
	}

	Nf().OnPlayerFlash(Player(1), NAN);
	EXPECT_FALSE(Flashed(1)) << "NaN";

	// The flash runs out by itself once the clock passes its end.
	Nf().OnPlayerFlash(Player(1), Now() + 0.5f);
	Server().AdvanceTime(0.25f);
	EXPECT_TRUE(Flashed(1));
	Server().AdvanceTime(0.25f);
	EXPECT_FALSE(Flashed(1));
}

TEST_F(AntiNoFlashTest, DisabledAnswersFalseButKeepsRecordingFlashes)
{
	Nf().OnPlayerFlash(Player(1), Now() + 2.0f);
	Nf().SetEnabled(false);
	EXPECT_FALSE(Flashed(1));
	// A flash reported while off still counts once switched on.
	Nf().OnPlayerFlash(Player(2), Now() + 2.0f);
	EXPECT_FALSE(Flashed(2));

	Server().AdvanceTime(1.0f);
	Nf().SetEnabled(true);
	EXPECT_TRUE(Flashed(1));
	EXPECT_TRUE(Flashed(2));
}

TEST_F(AntiNoFlashTest, ReportOfZeroClearsAndNullPlayerIsIgnored)
{
	Nf().OnPlayerFlash(Player(1), Now() + 2.0f);
	Nf().OnPlayerFlash(0, 0.0f);
	Core().OnPlayerFlash(0, 0.0f);
	EXPECT_TRUE(Flashed(1));
	Nf().OnPlayerFlash(Player(1), 0.0f);
	EXPECT_FALSE(Flashed(1));
}

TEST_F(AntiNoFlashTest, JoinAndLeaveStartTheSlotUnflashed)
{
	// A player leaves while flashed; the next one in the slot is not flashed.
	Nf().OnPlayerFlash(Player(2), Now() + 5.0f);
	Leave(2);
	EXPECT_EQ(Nf().m_pflFlashEnd[2], 0.0f);
	Join(2);
	EXPECT_FALSE(Flashed(2));

	// A stale entry is cleared by the join itself.
	Leave(2);
	Nf().AddCache(2, Now() + 5.0f);
	Join(2);
	EXPECT_FALSE(Flashed(2));
}

#if defined(__linux__)
// The address-space limit that makes the allocation fail is Linux only.

// Runs in a child process with little address space left: an array for
// 2^27 clients (512 MB) cannot be had. Returns 0 when the module was left
// off and every operation copes.
int InitStarved(CTestServer& server)
{
	if (!LimitAddressSpace(64u * 1024 * 1024))
		return 10;
	g_CPlayerManager.m_iMaxClients = 1 << 27;
	CAntiNoFlash nf;
	server.m_Console.clear();
	nf.Init(&server);
	g_CPlayerManager.m_iMaxClients = 32;
	if (nf.m_pflFlashEnd || nf.IsEnabled())
		return 11;
	if (server.m_Console.size() != 1 || server.m_Console[0].compare(0, 5, "[VRL]") != 0)
		return 12;
	CPlayer* p = server.GetPlayer(1);
	nf.SetEnabled(true);
	nf.OnJoinGame(p);
	nf.OnPlayerFlash(p, server.GetTime() + 5.0f);
	if (nf.IsPlayerFlashed(p))
		return 13;
	nf.OnLeaveGame(p);
	nf.ClearCache();
	return 0;
}

TEST_F(AntiNoFlashTest, FailedAllocationLeavesTheModuleOffAndHarmless)
{
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "the address space limit does not mix with the sanitizer";
#endif
	EXPECT_EXIT(_exit(InitStarved(Server())), testing::ExitedWithCode(0), "");
}

#endif

} // namespace
