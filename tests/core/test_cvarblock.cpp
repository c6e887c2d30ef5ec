/*
 * Drives the cvar check through a simulated server and compares what comes out: chat lines, server
 * commands, queries and the table's own state. Frames let the check send its queries. Answers are
 * then injected by hand, so a test can pair any value with any name without a query having gone
 * out first. The records pile up until they are cleared, and a kicked player is no longer judged,
 * so the usual order is reconnect, clear, set the action, answer, compare.
 */
#include "CoreFixture.h"

#include "CCvarBlock.h"
#include "CPlayerManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

class CvarBlockTest : public CoreTest
{
protected:
	void SetUp() override { StartCore(); }

	CCvarBlock& Block() { return Core().m_CvarBlock; }

	// Adds a row with the number and the text given separately: the number is compared with the
	// answer, the text appears in the kick line. The sort follows the insertion, so the table is
	// back in name order before a test reads it or runs a cycle.
	void Register(const char* name, float value, int mode, const char* text)
	{
		Block().InternRegisterCvar(name, value, mode, text, 0);
		Block().SortCvars();
	}

	// An answer as the binding delivers it, through the dispatcher.
	void Answer(int slot, const char* name, float value, const char* text, bool ok = true)
	{
		Core().OnCvarValue(Server().GetPlayer(slot), name, value, text, ok);
	}

	// The client of slot connects again: a kicked player is kicked once,
	// so each case that kicks starts with a fresh connection.
	void Reconnect(int slot, const TestClient& client = TestClient())
	{
		Leave(slot);
		Join(slot, client);
	}

	// Empties the recordings only. Pending indices, cycle timers, the action and the enabled state
	// carry over, so a loop must set those itself.
	void ClearRecords()
	{
		Server().m_Chat.clear();
		Server().m_Commands.clear();
		Server().m_Queries.clear();
		Server().m_Console.clear();
	}

	// The check's own queries; the anti-wallhack's interpolation queries
	// run alongside them.
	std::vector<TestQuery> Queries()
	{
		std::vector<TestQuery> queries;
		for (const TestQuery& q : Server().m_Queries)
			if (q.strName != "ex_interp")
				queries.push_back(q);
		return queries;
	}

	// Keeps the order of asking and any repeated name; the test with a doubled row counts on the
	// repeats.
	std::vector<std::string> QueriedNames(int slot)
	{
		std::vector<std::string> names;
		for (const TestQuery& q : Queries())
			if (q.iSlot == slot)
				names.push_back(q.strName);
		return names;
	}
};

TEST_F(CvarBlockTest, InitRegistersAndSortsTheDefaultTable)
{
	ASSERT_EQ(kDefaultCount, Block().m_iCount);
	for (int i = 0; i < kDefaultCount; i++)
	{
		EXPECT_STREQ(kSortedDefaults[i], Block().m_Cvars[i].szName) << "position " << i;
		EXPECT_EQ(1, Block().m_Cvars[i].bBuiltIn);
		EXPECT_EQ(CVAR_MODE_EQUAL, Block().m_Cvars[i].iMode);
	}
	// Text and number are both stored. An answer of 2.0 with the text "2" passes against the
	// stored "2.0", which shows that the numbers are compared and not the texts.
	EXPECT_STREQ("2.0", Block().m_Cvars[13].szValue);
	EXPECT_EQ(2.0f, Block().m_Cvars[13].flValue);
	EXPECT_TRUE(Block().IsEnabled());
	EXPECT_EQ(CVAR_ACTION_ANNOUNCE, Block().m_iAction);

	// One registration line per row, in registration order, before sorting.
	std::vector<std::string> added;
	for (const std::string& line : Server().m_Console)
		if (line.find("[VRL]Added: ") == 0)
			added.push_back(line);
	ASSERT_EQ((size_t)kDefaultCount, added.size());
	EXPECT_EQ("[VRL]Added: cl_movespeedkey 0.52\n", added.front());
	EXPECT_EQ("[VRL]Added: texgamma 2.0\n", added[12]);
	EXPECT_EQ("[VRL]Added: cl_showerror 0\n", added.back());

	// Slots count from 1, so the arrays hold one element more than the client limit and the loop
	// includes the limit itself. -1 means no cycle is running, and a timer of 0 lets the first
	// cycle start at once.
	for (int i = 0; i <= g_CPlayerManager.m_iMaxClients; i++)
	{
		EXPECT_EQ(-1, Block().m_piPending[i]);
		EXPECT_EQ(0.0f, Block().m_pflNextCycle[i]);
	}
}

struct JudgeCase
{
	const char* pszName;
	float flAnswer;
	// Only quoted in the message; the verdict comes from the number.
	const char* pszText;
	bool bViolation;
};

TEST_F(CvarBlockTest, ModesJudgeTheAnswerValue)
{
	// Both limits are inclusive: with a maximum of 100, 100 passes and 100.5 does not; with a
	// minimum of 80, 80 passes and 70 does not.
	Register("max_x", 100.0f, CVAR_MODE_MAXIMUM, "100");
	Register("min_x", 80.0f, CVAR_MODE_MINIMUM, "80");
	// Mode 5 has no judgement of its own, so even 1000 against 1 is no violation.
	Register("odd_x", 1.0f, 5, "1");
	Join(1, TestClient{ "Neo" });

	const JudgeCase cases[] = {
		{ "cl_movespeedkey", 0.52f, "0.52", false },
		{ "cl_movespeedkey", 0.5f, "0.5", true },
		{ "texgamma", 2.0f, "2", false },
		{ "texgamma", 2.5f, "2.5", true },
		{ "max_x", 100.0f, "100", false },
		{ "max_x", 100.5f, "100.5", true },
		{ "max_x", -5.0f, "-5", false },
		{ "min_x", 90.0f, "90", false },
		{ "min_x", 80.0f, "80", false },
		{ "min_x", 70.0f, "70", true },
		{ "odd_x", 1000.0f, "1000", false },
		{ "CL_LW", 0.0f, "0", false },   // names match exactly
		{ "cl_lw ", 0.0f, "0", false },
		{ "not_in_table", 0.0f, "0", false },
	};
	for (const JudgeCase& c : cases)
	{
		// Clearing is enough between rows. The action is still the initial announcement, which
		// leaves the player under judgement, so no reconnect is needed.
		ClearRecords();
		Answer(1, c.pszName, c.flAnswer, c.pszText);
		if (c.bViolation)
		{
			ASSERT_EQ(1u, Server().m_Chat.size()) << c.pszName << " " << c.pszText;
			EXPECT_EQ(std::string("[Vorlin] Neo uses \"") + c.pszName + " " + c.pszText + "\"", Server().m_Chat[0]);
		}
		else
			EXPECT_TRUE(Server().m_Chat.empty()) << c.pszName << " " << c.pszText;
		EXPECT_TRUE(Server().m_Commands.empty());
	}
}

struct ActionCase
{
	int iAction;
	bool bEnabled;
	// False means the client reported no value for the name; the number that comes with it must
	// then be ignored.
	bool bOk;
	const char* pszChat;   // null: none
	const char* pszKick;   // null: none
};

// Action 1 kicks without a chat line, 2 announces without a kick, and other numbers, negative ones
// included, do nothing.
TEST_F(CvarBlockTest, ActionDecidesWhatAViolationDoes)
{
	Join(1, TestClient{ "Neo" });
	const ActionCase cases[] = {
		{ 1, true, true, 0, "kick #101 \"Detected: cl_lw 0;allowed: 1\"\n\n" },
		{ 2, true, true, "[Vorlin] Neo uses \"cl_lw 0\"", 0 },
		{ 3, true, true, 0, 0 },
		{ -4, true, true, 0, 0 },
		{ 1, false, true, 0, 0 },
		{ 2, false, true, 0, 0 },
		{ 1, true, false, 0, 0 },
		{ 2, true, false, 0, 0 },
	};
	for (const ActionCase& c : cases)
	{
		Reconnect(1, TestClient{ "Neo" });
		ClearRecords();
		Block().m_iAction = c.iAction;
		// Set in each round, since a disabled row would otherwise silence the rows after it.
		Block().SetEnabled(c.bEnabled);
		Answer(1, "cl_lw", 0.0f, "0", c.bOk);
		SCOPED_TRACE(testing::Message() << "action " << c.iAction << " enabled " << c.bEnabled << " ok " << c.bOk);
		ASSERT_EQ(c.pszChat ? 1u : 0u, Server().m_Chat.size());
		if (c.pszChat)
		{
			EXPECT_EQ(c.pszChat, Server().m_Chat[0]);
		}
		ASSERT_EQ(c.pszKick ? 1u : 0u, Server().m_Commands.size());
		if (c.pszKick)
		{
			EXPECT_EQ(c.pszKick, Server().m_Commands[0]);
		}
	}
}

TEST_F(CvarBlockTest, MustNotExistKicksWhateverTheAction)
{
	// For this mode the answer's existence is the violation: 0 equals the registered 0 and still
	// leads to a kick.
	Register("sv_cheat", 0.0f, CVAR_MODE_MUSTNOTEXIST, "0");
	Join(1, TestClient{ "Neo" });
	for (int action : { 1, 2, 3, 0 })
	{
		Reconnect(1, TestClient{ "Neo" });
		ClearRecords();
		Block().m_iAction = action;
		Answer(1, "sv_cheat", 0.0f, "0");
		SCOPED_TRACE(testing::Message() << "action " << action);
		ASSERT_EQ(1u, Server().m_Chat.size());
		EXPECT_EQ("[Vorlin] Neo has been kicked: detected sv_cheat", Server().m_Chat[0]);
		ASSERT_EQ(1u, Server().m_Commands.size());
		EXPECT_EQ("kick #101 \"[VRL] Detected sv_cheat\"\n\n", Server().m_Commands[0]);

		// A client without the variable is clean.
		Reconnect(1, TestClient{ "Neo" });
		ClearRecords();
		// The same name and number as above, but with ok false: no kick under any of the four
		// actions.
		Answer(1, "sv_cheat", 0.0f, "", false);
		EXPECT_TRUE(Server().m_Chat.empty());
		EXPECT_TRUE(Server().m_Commands.empty());
	}
}

TEST_F(CvarBlockTest, CycleAsksEveryEntryFromTheLastOnePerFrame)
{
	Join(1);
	Join(2);
	const float start = Server().m_flTime;

	// The frame that starts the cycles asks nothing.
	Frame(0.0f);
	EXPECT_TRUE(Queries().empty());
	// The pending index is the next row to ask. It starts at the last row and counts down to -1.
	EXPECT_EQ(kDefaultCount - 1, Block().m_piPending[1]);

	Frames(kDefaultCount, 0.25f);
	const std::vector<TestQuery> queries = Queries();
	ASSERT_EQ((size_t)(2 * kDefaultCount), queries.size());
	for (int n = 0; n < kDefaultCount; n++)
	{
		for (int s = 0; s < 2; s++)
		{
			// Both players are served in each frame, lower slot first. For n = 0, elements 0 and 1
			// are the last row asked of slots 1 and 2; for n = 1, elements 2 and 3 are the row
			// before it.
			const TestQuery& q = queries[2 * n + s];
			EXPECT_EQ(1 + s, q.iSlot);
			EXPECT_EQ(kSortedDefaults[kDefaultCount - 1 - n], q.strName) << "query " << n;
			// The request id is the row's position in the sorted table.
			EXPECT_EQ(kDefaultCount - 1 - n, q.iRequestId);
			EXPECT_EQ(2 + n, q.iFrame);   // one query per player per frame
		}
	}
	EXPECT_EQ("texgamma", queries.front().strName);
	EXPECT_EQ("cl_lc", queries.back().strName);
	EXPECT_EQ(-1, Block().m_piPending[1]);

	// Idle until 4.4 s after the first cycle started.
	ClearRecords();
	// The clock is set outright and the frames add no time, so the result depends only on the
	// distance from the cycle's start.
	Server().m_flTime = start + 4.3f;
	Frames(3, 0.0f);
	EXPECT_TRUE(Queries().empty());
	EXPECT_EQ(-1, Block().m_piPending[1]);

	Server().m_flTime = start + 4.4f;
	Frame(0.0f);
	EXPECT_TRUE(Queries().empty());
	EXPECT_EQ(kDefaultCount - 1, Block().m_piPending[1]);
	Frame(0.0f);
	ASSERT_EQ(2u, Queries().size());
	EXPECT_EQ("texgamma", Queries()[0].strName);
}

TEST_F(CvarBlockTest, LateCycleRestartsOnTheFrameAfterItsLastQuery)
{
	Join(1);
	// Frames of one second: the cycle outlasts its 4.4 s.
	Frames(1 + kDefaultCount, 1.0f);
	// One frame to start and one for each row. The timer runs out on the way but does not cut the
	// cycle short.
	ASSERT_EQ((size_t)kDefaultCount, Queries().size());
	Frame(1.0f);
	EXPECT_EQ(kDefaultCount - 1, Block().m_piPending[1]);
	// The count has not grown, because a restarting frame only sets the pending index.
	EXPECT_EQ((size_t)kDefaultCount, Queries().size());
}

// The check asks neither bots nor relays; no query at all, the
// interpolation query included, goes to a bot of either mark.
TEST_F(CvarBlockTest, BotsAndHltvAreNeverAsked)
{
	Join(1, TestClient{ "bot", "BOT" });
	Join(2, TestClient{ "relay", "HLTV" });
	Join(3, TestClient{ "human" });
	// Its id is not the plain "BOT", so the fake flag has to mark it.
	TestClient fake{ "fake", "ID_BOT" };
	fake.bFake = true;
	Join(4, fake);
	// Ten seconds, enough for more than one cycle to start.
	Frames(40, 0.25f);
	ASSERT_FALSE(Queries().empty());
	for (const TestQuery& q : Queries())
		EXPECT_EQ(3, q.iSlot);
	for (int slot : { 1, 2, 4 })
	{
		// Still at their initial values: these slots never enter a cycle, rather than having their
		// queries dropped later.
		EXPECT_EQ(-1, Block().m_piPending[slot]) << slot;
		EXPECT_EQ(0.0f, Block().m_pflNextCycle[slot]) << slot;
	}
	int interpQueries[5] = { 0, 0, 0, 0, 0 };
	for (const TestQuery& q : Server().m_Queries)
		if (q.iSlot >= 1 && q.iSlot <= 4)
			interpQueries[q.iSlot] += q.strName == "ex_interp" ? 1 : 0;
	EXPECT_EQ(0, interpQueries[1]);
	EXPECT_EQ(0, interpQueries[4]);
	// The relay is left out of the cvar check only; the interpolation query still reaches it.
	EXPECT_GT(interpQueries[2], 0);
	EXPECT_GT(interpQueries[3], 0);
}

// Two bad answers that come before the first kick has run give one kick
// line; from the kick on the player is asked nothing, and an answer of his
// is neither judged nor announced. Whoever takes the slot next is checked
// again.
TEST_F(CvarBlockTest, APlayerIsKickedOnceAndAskedNothingMore)
{
	Register("sv_cheat", 0.0f, CVAR_MODE_MUSTNOTEXIST, "0");
	for (int action : { CVAR_ACTION_KICK, CVAR_ACTION_ANNOUNCE })
	{
		SCOPED_TRACE(action);
		Reconnect(1, TestClient{ "Neo" });
		Join(2, TestClient{ "Trinity" });
		Block().m_iAction = action;
		// One starting frame and two queries, so the kick falls in the middle of a cycle with rows
		// still to ask.
		Frames(3, 0.25f);
		ClearRecords();
		// Under the announce action a wrong cl_lw would only be announced, so there the
		// must-not-exist row has to give the first kick.
		if (action == CVAR_ACTION_KICK)
			Answer(1, "cl_lw", 0.0f, "0");
		Answer(1, "sv_cheat", 0.0f, "0");
		Answer(1, "cl_lw", 0.0f, "0");
		Answer(1, "sv_cheat", 0.0f, "0");
		ASSERT_EQ(1u, Server().m_Commands.size());
		EXPECT_EQ(0u, Server().m_Commands[0].find("kick #101 "));
		// When kicking, the first cl_lw answer removes the player silently and the rest is
		// ignored. When announcing, the single line is the one that goes with the sv_cheat kick;
		// the later cl_lw adds none.
		EXPECT_EQ(action == CVAR_ACTION_KICK ? 0u : 1u, Server().m_Chat.size());

		// Well beyond the next cycle and interpolation query.
		Frames(60, 0.25f);
		for (const TestQuery& q : Server().m_Queries)
			EXPECT_EQ(2, q.iSlot) << q.strName;
		EXPECT_EQ(1u, Server().m_Commands.size());

		Reconnect(1, TestClient{ "Morpheus" });
		ClearRecords();
		Frames(60, 0.25f);
		EXPECT_FALSE(QueriedNames(1).empty());
		Answer(1, "cl_lw", 0.0f, "0");
		EXPECT_EQ(action == CVAR_ACTION_KICK ? 1u : 0u, Server().m_Commands.size());
		// The next round joins slot 2 again and needs it free.
		Leave(2);
	}
}

TEST_F(CvarBlockTest, LeavingEndsTheCycleAndTheNextOccupantWaitsForTheTimer)
{
	Join(1, TestClient{ "first" });
	const float start = Server().m_flTime;
	Frames(1 + 5, 0.25f);
	ASSERT_EQ(5u, Queries().size());

	Leave(1);
	// Leaving resets the pending index but not the timer. If the timer were reset too, the second
	// player would be asked on his second frame and the loop below would fail.
	EXPECT_EQ(-1, Block().m_piPending[1]);
	Join(1, TestClient{ "second" });
	ClearRecords();

	// The timer set by the first occupant still holds.
	while (Server().m_flTime < start + 4.4f)
	{
		Frame(0.25f);
		EXPECT_TRUE(Queries().empty()) << "at " << Server().m_flTime;
	}
	Frame(0.25f);   // starts the cycle
	EXPECT_TRUE(Queries().empty());
	Frame(0.25f);
	ASSERT_EQ(1u, Queries().size());
	EXPECT_EQ(1, Queries()[0].iSlot);
	EXPECT_EQ("texgamma", Queries()[0].strName);
}

TEST_F(CvarBlockTest, SameNameTwiceIsAskedTwiceAndJudgedOnce)
{
	Register("cl_lw", 5.0f, CVAR_MODE_MAXIMUM, "5");
	ASSERT_EQ(kDefaultCount + 1, Block().m_iCount);
	Join(1);
	// One frame to start, then one for each row, the added one included.
	Frames(1 + kDefaultCount + 1, 0.1f);
	std::vector<std::string> names = QueriedNames(1);
	ASSERT_EQ((size_t)(kDefaultCount + 1), names.size());
	EXPECT_EQ(2, std::count(names.begin(), names.end(), "cl_lw"));

	// Violates one entry (not 1) and passes the other (not above 5).
	ClearRecords();
	Answer(1, "cl_lw", 3.0f, "3");
	// An upper bound only: the test leaves open which of the two rows does the judging.
	EXPECT_LE(Server().m_Chat.size(), 1u);
}

TEST_F(CvarBlockTest, DisabledCheckStillQueriesButIgnoresAnswers)
{
	Block().SetEnabled(false);
	Block().m_iAction = CVAR_ACTION_KICK;
	Join(1);
	Frames(3, 0.1f);
	// Switching the check off stops the judging, not the asking: one starting frame, then two
	// queries.
	EXPECT_EQ(2u, Queries().size());
	Answer(1, "cl_lw", 0.0f, "0");
	EXPECT_TRUE(Server().m_Commands.empty());
	EXPECT_TRUE(Server().m_Chat.empty());
}

size_t CountOf(const std::string& s, char c)
{
	return (size_t)std::count(s.begin(), s.end(), c);
}

// The kick reason must stay one quoted argument of one command line.
void ExpectOneCleanKickLine(const std::vector<std::string>& commands)
{
	ASSERT_EQ(1u, commands.size());
	const std::string& line = commands[0];
	EXPECT_EQ(0u, line.find("kick #101 \"")) << line;
	// At most two rather than exactly two, because a line cut at its full length can lose the
	// closing quote.
	EXPECT_LE(CountOf(line, '"'), 2u) << line;
	EXPECT_EQ(0u, CountOf(line, '\r')) << line;
	// Line ends only at the end: the kick line's own and the appended one
	// when it is short, one when it fills the 127 characters.
	EXPECT_EQ(line.find('\n'), line.find_last_not_of('\n') + 1) << line;
	EXPECT_GE(CountOf(line, '\n'), 1u) << line;
	EXPECT_LE(CountOf(line, '\n'), 2u) << line;
	EXPECT_LE(line.size(), 127u);
}

TEST_F(CvarBlockTest, AnswerTextCannotBreakOutOfTheKickReason)
{
	Block().m_iAction = CVAR_ACTION_KICK;
	Join(1);
	struct
	{
		const char* pszText;
		// Quotes, semicolons, carriage returns and line feeds are dropped while blanks and percent
		// signs stay, so the first text keeps both its blanks around the word.
		const char* pszCleaned;
	} cases[] = {
		{ "0\"; quit; \"", "0 quit " },
		{ "0\r\nquit\r\n", "0quit" },
		{ "%s%n%d%%", "%s%n%d%%" },
		{ "\";\";\r\n", "" },
		{ "0\"\n;rcon_password x;say \"", "0rcon_password xsay " },
	};
	for (const auto& c : cases)
	{
		Reconnect(1);
		ClearRecords();
		const std::string original = c.pszText;
		// A writable copy, so that cleaning done in place would show in the comparison at the end
		// of the loop.
		std::vector<char> text(original.begin(), original.end());
		text.push_back('\0');
		Answer(1, "cl_lw", 7.0f, text.data());
		SCOPED_TRACE(original);
		ExpectOneCleanKickLine(Server().m_Commands);
		// A failed ASSERT in the helper returns from the helper alone, so the test still has to
		// guard its access to the first command.
		if (!Server().m_Commands.empty())
		{
			EXPECT_EQ(std::string("kick #101 \"Detected: cl_lw ") + c.pszCleaned + ";allowed: 1\"\n\n",
				Server().m_Commands[0]);
		}
		EXPECT_EQ(original, std::string(text.data()));   // the caller's text is untouched
	}
}

// The table's own texts go to the kick as they are; the binding's kick line
// keeps the reason one quoted word, where a semicolon is plain text. The
// answer alone loses its semicolons.
TEST_F(CvarBlockTest, EntryTextsReachTheKickLineAsOneQuotedWord)
{
	Block().m_iAction = CVAR_ACTION_KICK;
	Register("q\"n;m\r\n", 1.0f, CVAR_MODE_EQUAL, "1\";2");
	Register("gone\";x\n", 0.0f, CVAR_MODE_MUSTNOTEXIST, "0");
	Join(1);
	struct
	{
		const char* pszName;
		const char* pszText;
		const char* pszLine;
	} cases[] = {
		{ "q\"n;m\r\n", "2;x\"", "kick #101 \"Detected: qn;m 2x;allowed: 1;2\"\n\n" },
		{ "gone\";x\n", "0", "kick #101 \"[VRL] Detected gone;x\"\n\n" },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.pszLine);
		Reconnect(1);
		ClearRecords();
		// The number 2 breaks the first row's required 1; for the second row it plays no part. In
		// the first line the name keeps its semicolon while the answer "2;x\"" shrinks to "2x".
		Answer(1, c.pszName, 2.0f, c.pszText);
		ASSERT_EQ(1u, Server().m_Commands.size());
		EXPECT_EQ(c.pszLine, Server().m_Commands[0]);
	}
}

TEST_F(CvarBlockTest, OverlongAnswerTextIsCutSafely)
{
	Block().m_iAction = CVAR_ACTION_KICK;
	Join(1);
	std::string text;
	// Each seventh piece is a quote and a semicolon, the others a plain letter. About 3400 letters
	// remain after cleaning, far more than a line holds.
	for (int i = 0; i < 4000; i++)
		text += (i % 7 == 0) ? "\";" : "x";
	Answer(1, "cl_lw", 7.0f, text.c_str());
	ExpectOneCleanKickLine(Server().m_Commands);

	Block().m_iAction = CVAR_ACTION_ANNOUNCE;
	Reconnect(1);
	Answer(1, "cl_lw", 7.0f, text.c_str());
	// No clearing is needed before this count, since the kick above wrote no chat line.
	ASSERT_EQ(1u, Server().m_Chat.size());
	// The chat line is cut at 127 characters as well, and the long text fills it exactly.
	EXPECT_EQ(127u, Server().m_Chat[0].size());
}

TEST_F(CvarBlockTest, PercentSignsInNamesAndAnswersPrintLiterally)
{
	// Player name, row name and answer all carry format specifiers; used as a format string, any
	// of them would read or write through arguments that do not exist.
	Register("pct%s%n", 0.0f, CVAR_MODE_MUSTNOTEXIST, "0");
	Join(1, TestClient{ "100%s%n%d" });

	Answer(1, "cl_lw", 5.0f, "5%s%n");
	ASSERT_EQ(1u, Server().m_Chat.size());
	EXPECT_EQ("[Vorlin] 100%s%n%d uses \"cl_lw 5%s%n\"", Server().m_Chat[0]);

	ClearRecords();
	Answer(1, "pct%s%n", 1.0f, "1");
	ASSERT_EQ(1u, Server().m_Chat.size());
	EXPECT_EQ("[Vorlin] 100%s%n%d has been kicked: detected pct%s%n", Server().m_Chat[0]);
	ASSERT_EQ(1u, Server().m_Commands.size());
	EXPECT_EQ("kick #101 \"[VRL] Detected pct%s%n\"\n\n", Server().m_Commands[0]);
}

TEST_F(CvarBlockTest, UnloadReleasesAndSilences)
{
	Join(1);
	Block().Unload();
	EXPECT_FALSE(Block().IsEnabled());
	EXPECT_EQ(nullptr, Block().m_piPending);
	EXPECT_EQ(nullptr, Block().m_pflNextCycle);
	// The player is still in his slot, so both the frame work and the leave must cope with the
	// released arrays.
	Frames(3);
	Leave(1);
	Block().Unload();   // twice is harmless
	EXPECT_TRUE(Queries().empty());
}

} // namespace
