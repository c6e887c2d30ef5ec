/*
 * Checks the lock that holds rcon_password at its first-frame value. InitLate saves the password,
 * and while the lock is armed each RunFrame compares the current value with the saved one and
 * writes the saved one back if they differ. One group of tests drives this through the core's
 * frames and the vrl_rcon command; the other calls the lock directly on a minimal binding.
 */
#include "CoreFixture.h"

#include "CRconLock.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The core's server records this message with its newline, while CBareServer below records it
// without one.
const char* const RESTORED = "[VRL] Restored RconPassword\n";

class RconLockTest : public CoreTest
{
protected:
	void SetUp() override { StartCore(8); }

	// Assigning through this reference changes the password without an entry in m_SetCvarCalls, so
	// that list shows only writes made through the binding.
	std::string& Rcon() { return Server().m_Cvars["rcon_password"]; }

	int Restores()
	{
		const std::vector<std::string>& c = Server().m_Console;
		return static_cast<int>(std::count(c.begin(), c.end(), std::string(RESTORED)));
	}
};

// Each row: the password on the first frame and the one set later while armed.
struct ChangeCase
{
	const char* pszName;
	const char* pszFirst;
	const char* pszChanged;
};

// The lock has to compare whole texts with letter case. An empty snapshot is a value like any
// other: "x" is put back to "".
const ChangeCase CHANGE_CASES[] = {
	{ "OtherText", "secret", "hacked" },
	{ "LetterCaseOnly", "secret", "Secret" },
	{ "LongerByOne", "secret", "secret2" },
	{ "Cleared", "secret", "" },
	{ "EmptySnapshot", "", "x" },
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const ChangeCase& c, std::ostream* os)
{
	*os << c.pszName;
}

class RconChangeTest : public RconLockTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(RconChangeTest, ArmedLockRestoresTheFirstFrameValueOnce)
{
	const ChangeCase& c = GetParam();
	Rcon() = c.pszFirst;
	Frame();
	ASSERT_TRUE(Command({ "vrl_rcon", "1" }));
	Frame();
	EXPECT_EQ(Restores(), 0);
	EXPECT_TRUE(Server().m_SetCvarCalls.empty());

	Rcon() = c.pszChanged;
	Frame();
	EXPECT_EQ(Rcon(), c.pszFirst);
	// For the EmptySnapshot row the expected entry is "rcon_password " with nothing after the
	// space.
	EXPECT_EQ(Server().m_SetCvarCalls, std::vector<std::string>{ std::string("rcon_password ") + c.pszFirst });
	EXPECT_EQ(Restores(), 1);

	// The restore made both values equal again, so further frames neither write nor print.
	Frames(3);
	EXPECT_EQ(Restores(), 1);
	EXPECT_EQ(Server().m_SetCvarCalls.size(), 1u);
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Changes, RconChangeTest, ::testing::ValuesIn(CHANGE_CASES),
	[](const ::testing::TestParamInfo<ChangeCase>& row) { return std::string(row.param.pszName); });

TEST_F(RconLockTest, DisarmedLockLetsThePasswordChangeAndArmingRevertsToTheFirstFrameValue)
{
	Rcon() = "first";
	Frame();
	Rcon() = "second";
	Frames(5);
	EXPECT_EQ(Rcon(), "second");
	EXPECT_EQ(Restores(), 0);
	EXPECT_TRUE(Server().m_SetCvarCalls.empty());

	// The snapshot is the first frame's, not the value current when armed.
	Command({ "vrl_rcon", "1" });
	Frame();
	EXPECT_EQ(Rcon(), "first");
	EXPECT_EQ(Restores(), 1);
}

TEST_F(RconLockTest, ArmedBeforeTheFirstFrameComparesEqual)
{
	Rcon() = "cfgpass";
	// The lock is armed before any snapshot exists; the first frame saves "cfgpass" and so has
	// nothing to restore.
	Command({ "vrl_rcon", "1" });
	ASSERT_TRUE(Core().m_RconLock.IsEnabled());
	Frame();
	EXPECT_EQ(Restores(), 0);
	EXPECT_TRUE(Server().m_SetCvarCalls.empty());
	ASSERT_NE(Core().m_RconLock.m_pszSavedRcon, nullptr);
	EXPECT_STREQ(Core().m_RconLock.m_pszSavedRcon, "cfgpass");

	Rcon() = "other";
	Frame();
	EXPECT_EQ(Rcon(), "cfgpass");
	EXPECT_EQ(Restores(), 1);
}

TEST_F(RconLockTest, SnapshotIsTakenOnceAndNotRetakenLater)
{
	Rcon() = "first";
	Frame();
	char* snapshot = Core().m_RconLock.m_pszSavedRcon;
	Rcon() = "later";
	Frames(3);
	// The same pointer shows that the saved buffer was not replaced, and the text below that it
	// was not overwritten.
	EXPECT_EQ(Core().m_RconLock.m_pszSavedRcon, snapshot);
	EXPECT_STREQ(Core().m_RconLock.m_pszSavedRcon, "first");
}

// A binding whose variable reads can come back null and whose writes can be
// ignored, to show the lock neither crashes nor gives up.
class CBareServer : public IServerPlugin
{
public:
	// Keeps the format string as passed, without filling in its arguments.
	void PrintfConsole(const char* fmt, ...) override { m_Console.push_back(fmt); }
	void LogPrintf(const char*, ...) override {}
	int GetArgc() override { return 0; }
	const char* GetArgv(int) override { return ""; }
	const char* GetArgs() override { return ""; }
	void Init() override {}
	float GetTime() override { return 1.0f; }
	void SendCvarQuery(CPlayer*, const char*, int) override {}
	void RegisterCommandCallback(const char*, void (*)()) override {}
	void HudPrintfAll(const char*, ...) override {}
	const char* GetCvarValue(const char*) override { return m_pszValue; }
	void SetCvarValue(const char* name, const char* value) override
	{
		m_SetCalls.push_back(std::string(name) + " " + value);
		// An ignored write is still recorded above. A write that takes effect keeps the pointer,
		// not a copy, so the caller's text must outlive later reads.
		if (m_bWritable)
			m_pszValue = value;
	}

	const char* m_pszValue = nullptr;
	bool m_bWritable = true;
	std::vector<std::string> m_Console;
	std::vector<std::string> m_SetCalls;
};

TEST(RconLockBinding, NullValueReadsAsTheEmptyPassword)
{
	CBareServer server;
	CRconLock lock;
	lock.InitLate(&server);
	ASSERT_NE(lock.m_pszSavedRcon, nullptr);
	EXPECT_STREQ(lock.m_pszSavedRcon, "");
	lock.SetEnabled(true);
	// The variable still reads as null here, which has to equal the saved empty text, so no write
	// follows.
	lock.RunFrame();
	EXPECT_TRUE(server.m_SetCalls.empty());

	server.m_pszValue = "x";
	lock.RunFrame();
	EXPECT_EQ(server.m_SetCalls, std::vector<std::string>{ "rcon_password " });
	EXPECT_STREQ(server.m_pszValue, "");
}

TEST(RconLockBinding, RestoreThatDoesNotTakeEffectIsRepeatedEveryFrame)
{
	CBareServer server;
	server.m_pszValue = "good";
	CRconLock lock;
	lock.InitLate(&server);
	lock.SetEnabled(true);
	server.m_pszValue = "bad";
	server.m_bWritable = false;
	// The value stays "bad" after each attempt, so three frames give three writes and three
	// messages.
	for (int i = 0; i < 3; i++)
		lock.RunFrame();
	EXPECT_EQ(server.m_SetCalls.size(), 3u);
	EXPECT_EQ(server.m_Console, std::vector<std::string>(3, "[VRL] Restored RconPassword"));
}

TEST(RconLockBinding, ArmedLockWithoutItsFirstFrameDoesNothing)
{
	// Without InitLate the lock has neither a binding nor a snapshot, so RunFrame has to return
	// before it needs either.
	CRconLock lock;
	lock.SetEnabled(true);
	lock.RunFrame();
	EXPECT_EQ(lock.m_pszSavedRcon, nullptr);

	// Unload drops the snapshot; a lock switched on again after it stays quiet.
	CBareServer server;
	server.m_pszValue = "a";
	lock.InitLate(&server);
	lock.Unload();
	EXPECT_FALSE(lock.IsEnabled());
	EXPECT_EQ(lock.m_pszSavedRcon, nullptr);
	lock.SetEnabled(true);
	// "b" differs from the "a" saved earlier, so a snapshot that survived Unload would show up as
	// a write.
	server.m_pszValue = "b";
	lock.RunFrame();
	EXPECT_TRUE(server.m_SetCalls.empty());
}

} // namespace
