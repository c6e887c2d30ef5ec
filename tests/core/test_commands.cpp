/*
 * Runs console commands against a live core and compares the printed lines, the blocked-cvar table
 * and the module switches with what each command should leave behind. Run empties the console,
 * sends one command and returns what it printed, so a test sees the output of that call alone.
 * Expected positions count from the sorted default table of kDefaultCount rows, which is why loops
 * that add a row put the table back before the next round. Client commands are read from the
 * console of their slot instead.
 */
#include "CoreFixture.h"

#include "CCvarBlock.h"
#include "CUpdateSystem.h"
#include "Version.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

typedef std::vector<std::string> Lines;

// Replies are compared as whole strings, so the wording and the line end are both part of the
// check.
const char* const kParamError = "[VRL] ERROR: 3 Parameters are needed\n";
const char* const kMaxLimit = "[VRL]Maxlimit for CVarCheck already reached\n";
const char* const kInvalidIndex = "[VRL] You need to enter a valid value\n";
const char* const kRconRefusal =
	"[VRL] You can't turn RconLock off while running. You need to deactivate RconLock in the configfile and restart the server.\n";
const char* const kCommandList = "Commands:\nversion\nauthor\nurl\nshow\ncvars\n";

// gtest builds a new fixture and runs SetUp for every TEST_F, so ResetTable is needed just within
// a test that fills the table more than once.
class CommandTest : public CoreTest
{
protected:
	void SetUp() override
	{
		StartCore();
		Server().m_Console.clear();
	}

	CCvarBlock& Block() { return Core().m_CvarBlock; }

	// Runs a server command and returns what it printed.
	Lines Run(const std::vector<std::string>& words)
	{
		Server().m_Console.clear();
		// EXPECT rather than ASSERT: gtest's ASSERT macros return without a value and would not
		// compile in a function that returns Lines.
		EXPECT_TRUE(Command(words)) << words[0] << " is not registered";
		return Server().m_Console;
	}

	std::vector<std::string> TableNames()
	{
		std::vector<std::string> names;
		for (int i = 0; i < Block().m_iCount; i++)
			names.push_back(Block().m_Cvars[i].szName);
		return names;
	}

	std::vector<std::string> DefaultNames()
	{
		return std::vector<std::string>(kSortedDefaults, kSortedDefaults + kDefaultCount);
	}

	// Back to the default table alone.
	void ResetTable()
	{
		// Setting the count to zero drops the rows, added ones included, before InitCvars enters
		// the defaults.
		Block().m_iCount = 0;
		Block().InitCvars();
		Server().m_Console.clear();
	}

	bool TableSorted()
	{
		// Compares neighbours by bytes. Two equal names pass, and so does a table with fewer than
		// two rows.
		for (int i = 1; i < Block().m_iCount; i++)
			if (strcmp(Block().m_Cvars[i - 1].szName, Block().m_Cvars[i].szName) > 0)
				return false;
		return true;
	}
};

// ---- number readings ----------------------------------------------------

struct IntCase
{
	const char* pszWord;
	int iValue;
};

// Leading blanks and one sign are accepted and reading stops at the first character that is no
// digit: " 7x" gives 7, and "0x10" gives 0 because the x ends it. Numbers beyond 32 bits stop at
// INT_MAX or INT_MIN, even the longest one, which does not fit 64 bits either.
const IntCase kIntCases[] = {
	{ "abc", 0 },
	{ "", 0 },
	{ "-1", -1 },
	{ " 7x", 7 },
	{ "+12", 12 },
	{ "\t-3", -3 },
	{ "2147483647", INT_MAX },
	{ "99999999999", INT_MAX },
	{ "-99999999999", INT_MIN },
	{ "999999999999999999999999", INT_MAX },
	{ "0x10", 0 },
};

TEST_F(CommandTest, IntegerArgumentsReadLikeAtoiClampedTo32Bits)
{
	for (const IntCase& c : kIntCases)
	{
		SCOPED_TRACE(std::string("word \"") + c.pszWord + "\"");
		Block().m_iAction = 2;
		// Switches the check on with action 2, so that the next command has a known state to
		// change.
		EXPECT_TRUE(Run({ "vrl_cvarcheck", "2" }).empty());
		EXPECT_TRUE(Run({ "vrl_cvarcheck", c.pszWord }).empty());
		// A word read as 0 switches the check off and leaves the action at 2. Another number
		// switches it on and becomes the action: "-1" ends as enabled with action -1.
		EXPECT_EQ(c.iValue != 0, Block().IsEnabled());
		EXPECT_EQ(c.iValue != 0 ? c.iValue : 2, Block().m_iAction);

		// The same reading gives the mode of a registration.
		Run({ "vrl_registercvar", "zz_mode", "1", c.pszWord });
		// zz_mode sorts behind the defaults, so the new row is the last one, at index
		// kDefaultCount.
		ASSERT_EQ(kDefaultCount + 1, Block().m_iCount);
		EXPECT_EQ(c.iValue, Block().m_Cvars[kDefaultCount].iMode);
		ResetTable();
	}
}

TEST_F(CommandTest, ValueArgumentReadsLikeAtofNarrowedToFloat)
{
	// 1e999 is already too large for a double, while 1e300 becomes infinite when it is narrowed to
	// float. Words without a number give 0.
	const struct
	{
		const char* pszWord;
		float flValue;
	} cases[] = {
		{ "0.52", 0.52f },
		{ " 2.5x", 2.5f },
		{ "1e3", 1000.0f },
		{ "-7", -7.0f },
		{ "abc", 0.0f },
		{ "", 0.0f },
		{ "1e999", INFINITY },
		{ "-1e999", -INFINITY },
		{ "1e300", INFINITY },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string("word \"") + c.pszWord + "\"");
		Lines out = Run({ "vrl_registercvar", "zz_value", c.pszWord, "0" });
		ASSERT_EQ(kDefaultCount + 1, Block().m_iCount);
		const BlockedCvar& entry = Block().m_Cvars[kDefaultCount];
		EXPECT_EQ(c.flValue, entry.flValue);
		EXPECT_STREQ(c.pszWord, entry.szValue);   // the text as typed
		// A row added by command is not built in, which is what lets vrl_removecvar take it out
		// again.
		EXPECT_EQ(0, entry.bBuiltIn);
		ASSERT_EQ(1u, out.size());
		EXPECT_EQ(std::string("[VRL]Added: zz_value ") + c.pszWord + "\n", out[0]);
		ResetTable();
	}
}

// ---- vrl_registercvar / vrl_listcvars -----------------------------------

TEST_F(CommandTest, RegisteredEntrySortsIntoPlaceAndIsListed)
{
	Lines out = Run({ "vrl_registercvar", "r_x", "1", "0" });
	EXPECT_EQ(Lines({ "[VRL]Added: r_x 1\n" }), out);

	std::vector<std::string> expected = DefaultNames();
	expected.insert(expected.begin() + 11, "r_x");   // between lightgamma and s_a3d
	EXPECT_EQ(expected, TableNames());

	out = Run({ "vrl_listcvars" });
	// Fourteen defaults and the new row, one printed line each.
	ASSERT_EQ(15u, out.size());
	EXPECT_EQ("[0] cl_lc 1 0\n", out[0]);
	EXPECT_EQ("[2] cl_movespeedkey 0.52 0\n", out[2]);
	EXPECT_EQ("[11] r_x 1 0\n", out[11]);
	EXPECT_EQ("[14] texgamma 2.0 0\n", out[14]);
	// A find result of 0 means the line starts with the pattern, and the blank at its end makes
	// the name match whole.
	for (size_t i = 0; i < out.size(); i++)
		EXPECT_EQ(0u, out[i].find("[" + std::to_string(i) + "] " + expected[i] + " ")) << out[i];
}

TEST_F(CommandTest, RegisterNeedsExactlyThreeParameters)
{
	const std::vector<std::vector<std::string>> wrong = {
		{ "vrl_registercvar" },
		{ "vrl_registercvar", "a" },
		{ "vrl_registercvar", "a", "1" },
		{ "vrl_registercvar", "a", "1", "0", "x" },
	};
	// The command word is not counted: three words mean two parameters and five mean four. Both
	// are refused and leave the table as it was.
	for (const auto& words : wrong)
	{
		EXPECT_EQ(Lines({ kParamError }), Run(words)) << words.size() << " words";
		EXPECT_EQ(DefaultNames(), TableNames());
	}
}

TEST_F(CommandTest, RegistrationLimitsOfNameValueAndTable)
{
	// 39 characters is the longest name or value taken. At 40 the command gives the same reply as
	// for a full table.
	const std::string name39(39, 'n'), name40(40, 'n');
	const std::string value39(39, '1'), value40(40, '1');

	EXPECT_EQ(Lines({ "[VRL]Added: " + name39 + " 1\n" }), Run({ "vrl_registercvar", name39, "1", "0" }));
	EXPECT_EQ(Lines({ kMaxLimit }), Run({ "vrl_registercvar", name40, "1", "0" }));
	EXPECT_EQ(Lines({ "[VRL]Added: v39 " + value39 + "\n" }), Run({ "vrl_registercvar", "v39", value39, "0" }));
	EXPECT_EQ(Lines({ kMaxLimit }), Run({ "vrl_registercvar", "v40", value40, "0" }));
	ASSERT_EQ(kDefaultCount + 2, Block().m_iCount);

	// The longest listing line still prints whole.
	ResetTable();
	// This mode is the longest an int can print, 11 characters. With index, name, value, blanks
	// and line end the listing line has 5 + 39 + 1 + 39 + 1 + 11 + 1 = 97 characters, below the
	// length at which the console cuts.
	Run({ "vrl_registercvar", name39, value39, "-2147483648" });
	Lines list = Run({ "vrl_listcvars" });
	const std::string longest = "[11] " + name39 + " " + value39 + " -2147483648\n";
	EXPECT_EQ(longest, list.at(11));   // between lightgamma and s_a3d

	// Fill the table to 100 entries; the 101st is refused.
	ResetTable();
	// With 14 defaults and room for 100 the names run from x_085 down to x_000. They sort behind
	// the defaults but in front of the row added just before, so an insertion has to move rows
	// rather than append.
	for (int i = kDefaultCount; i < VRL_MAX_CVARS; i++)
	{
		char name[16];
		snprintf(name, sizeof(name), "x_%03d", 99 - i);   // each one sorts in front of the last
		EXPECT_EQ(1u, Run({ "vrl_registercvar", name, "1", "1" }).size());
	}
	ASSERT_EQ(VRL_MAX_CVARS, Block().m_iCount);
	EXPECT_TRUE(TableSorted());
	// a_101 would sort in front of the whole table; its refusal must change neither the count nor
	// the order.
	EXPECT_EQ(Lines({ kMaxLimit }), Run({ "vrl_registercvar", "a_101", "1", "0" }));
	EXPECT_EQ(VRL_MAX_CVARS, Block().m_iCount);
	EXPECT_TRUE(TableSorted());
	EXPECT_EQ(VRL_MAX_CVARS, (int)Run({ "vrl_listcvars" }).size());
}

TEST_F(CommandTest, PercentSignsInWordsPrintLiterally)
{
	// If a reply used these words as its format, %s and %n would reach for arguments that were not
	// passed. The text must come out unchanged, with both signs of %% kept.
	Lines out = Run({ "vrl_registercvar", "pct%s%n", "1%d%%", "0" });
	EXPECT_EQ(Lines({ "[VRL]Added: pct%s%n 1%d%%\n" }), out);
	out = Run({ "vrl_listcvars" });
	EXPECT_EQ("[11] pct%s%n 1%d%% 0\n", out.at(11));
	out = Run({ "vorlin", "cvars" });
	EXPECT_EQ("pct%s%n 1%d%% 0\n", out.at(12));
	// The client form prints through its own reply function.
	Join(3);
	EXPECT_TRUE(ClientCommand(3, { "vorlin", "cvars" }));
	EXPECT_EQ("pct%s%n 1%d%% 0\n", Server().m_ClientConsole[3].at(12));
}

// ---- vrl_removecvar -----------------------------------------------------

TEST_F(CommandTest, RemoveKeepsBuiltInEntriesAndShiftsAddedOnesOut)
{
	// Built-in entries stay, silently.
	for (const char* word : { "0", "5", "13" })
	{
		// The words are the first, an inner and the last default row. Unlike an index outside the
		// table, a built-in one gets no reply.
		EXPECT_TRUE(Run({ "vrl_removecvar", word }).empty());
		EXPECT_EQ(DefaultNames(), TableNames());
	}

	// An added entry in front of every built-in one, removed by index 0 in
	// its three spellings: explicit, missing and non-numeric.
	for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
			 { "vrl_removecvar", "0" }, { "vrl_removecvar" }, { "vrl_removecvar", "abc" } })
	{
		// Registered anew in each round, since the round before has removed it.
		Run({ "vrl_registercvar", "a_first", "1", "0" });
		ASSERT_EQ("a_first", TableNames().front());
		EXPECT_TRUE(Run(words).empty());
		EXPECT_EQ(DefaultNames(), TableNames());
	}

	// One in the middle and the last one.
	Run({ "vrl_registercvar", "m_mid", "1", "0" });
	Run({ "vrl_registercvar", "zz_last", "1", "0" });
	ASSERT_EQ("m_mid", TableNames()[11]);
	ASSERT_EQ("zz_last", TableNames()[15]);
	// The higher index goes first: removing row 11 before it would move zz_last from 15 to 14.
	EXPECT_TRUE(Run({ "vrl_removecvar", "15" }).empty());
	EXPECT_TRUE(Run({ "vrl_removecvar", "11" }).empty());
	EXPECT_EQ(DefaultNames(), TableNames());
	// Removing row 11 moved the rows behind it down by one. Their flag and value must move with
	// the name, so the last default still reads 2.0 at index 13.
	for (int i = 0; i < kDefaultCount; i++)
		EXPECT_EQ(1, Block().m_Cvars[i].bBuiltIn);
	EXPECT_STREQ("2.0", Block().m_Cvars[13].szValue);
}

TEST_F(CommandTest, RemoveOutsideTheTableIsRefused)
{
	// 14 is the first index past the 14 defaults. The two long numbers are clamped to the 32-bit
	// limits and stay outside.
	for (const char* word : { "-1", "14", "99", "100", "99999999999", "-99999999999" })
	{
		EXPECT_EQ(Lines({ kInvalidIndex }), Run({ "vrl_removecvar", word })) << word;
		EXPECT_EQ(DefaultNames(), TableNames());
	}
	// In an empty table even index 0, which a missing word stands for, is outside.
	Block().m_iCount = 0;
	EXPECT_EQ(Lines({ kInvalidIndex }), Run({ "vrl_removecvar" }));
	EXPECT_TRUE(Run({ "vrl_listcvars" }).empty());
}

// ---- switches -----------------------------------------------------------

struct SwitchCase
{
	std::vector<std::string> words;
	bool bEnabled;
};

TEST_F(CommandTest, FeatureSwitchesReadTheirArgument)
{
	const struct
	{
		const char* pszCommand;
		const char* pszState;
		ISubSystem* pModule;
	} switches[] = {
		{ "vrl_wh", "[VRL] AntiWallhack is ", &Core().m_AntiWallhack },
		{ "vrl_antinoflash", "[VRL] AntiNoFlash is ", &Core().m_AntiNoFlash },
		{ "vrl_cvarcheck", "[VRL] CvarCheck is ", &Core().m_CvarBlock },
	};
	for (const auto& sw : switches)
	{
		SCOPED_TRACE(sw.pszCommand);
		const std::string cmd = sw.pszCommand;
		// Without an argument a switch command just prints its state; all three modules start
		// enabled.
		EXPECT_EQ(Lines({ std::string(sw.pszState) + "enabled\n" }), Run({ cmd }));

		// A number other than 0 switches on, -1 included, and a word without a number reads as 0
		// and switches off. Further words are ignored, so "0 1" is off.
		const SwitchCase cases[] = {
			{ { cmd, "0" }, false },
			{ { cmd, "2" }, true },
			{ { cmd, "x" }, false },
			{ { cmd, "-1" }, true },
			{ { cmd, "0", "1" }, false },
			{ { cmd, "1", "5" }, true },
		};
		for (const SwitchCase& c : cases)
		{
			// Setting a switch prints nothing; the state line has to be asked for with the bare
			// command.
			EXPECT_TRUE(Run(c.words).empty());
			EXPECT_EQ(c.bEnabled, sw.pModule->IsEnabled()) << c.words[1];
			EXPECT_EQ(Lines({ std::string(sw.pszState) + (c.bEnabled ? "enabled\n" : "disabled\n") }), Run({ cmd }));
		}
	}
}

TEST_F(CommandTest, CvarCheckZeroKeepsTheAction)
{
	Run({ "vrl_cvarcheck", "7" });
	EXPECT_TRUE(Block().IsEnabled());
	EXPECT_EQ(7, Block().m_iAction);
	Run({ "vrl_cvarcheck", "0" });
	EXPECT_FALSE(Block().IsEnabled());
	// Zero turns the check off without being stored as an action, so the 7 is still there.
	EXPECT_EQ(7, Block().m_iAction);
}

// On an engine that cannot ask, the check stays off whatever turns it on,
// and the command and the state line say why.
TEST_F(CommandTest, CvarCheckOnAnEngineThatCannotAskSaysSoAndStaysOff)
{
	const std::string why = "the engine cannot ask clients for their variables\n";
	Block().EngineCannotAsk();
	EXPECT_EQ(Lines({ "[VRL] CvarCheck is disabled: " + why }), Run({ "vrl_cvarcheck" }));
	EXPECT_EQ(Lines({ "[VRL] CvarCheck stays disabled: " + why }), Run({ "vrl_cvarcheck", "1" }));
	EXPECT_FALSE(Block().IsEnabled());
	// The number is stored as the action although the check did not go on.
	EXPECT_EQ(1, Block().m_iAction);
	// Switching off is accepted without the explanation, since it asks for nothing the engine
	// lacks.
	EXPECT_TRUE(Run({ "vrl_cvarcheck", "0" }).empty());
	// The end of a pause must not switch the check on by a way round the command.
	Core().Pause();
	Core().UnPause();
	EXPECT_FALSE(Block().IsEnabled());
	EXPECT_EQ(Lines({ "[VRL] CvarCheck is disabled: " + why }), Run({ "vrl_cvarcheck" }));
}

TEST_F(CommandTest, CvarCheckOffStillQueriesAndOnWithOneKicks)
{
	Join(1);
	Run({ "vrl_cvarcheck", "0" });
	Frames(5);
	size_t asked = 0;
	// The ex_interp queries belong to the anti-wallhack module and would spoil the count of those
	// sent by the cvar check.
	for (const TestQuery& q : Server().m_Queries)
		if (q.strName != "ex_interp")
			asked++;
	EXPECT_EQ(4u, asked);
	// The same answer is given twice: with the check off it has no effect, and after vrl_cvarcheck
	// 1 it brings one kick and no chat line.
	Core().OnCvarValue(Server().GetPlayer(1), "cl_lw", 0.0f, "0", true);
	EXPECT_TRUE(Server().m_Commands.empty());
	EXPECT_TRUE(Server().m_Chat.empty());

	Run({ "vrl_cvarcheck", "1" });
	Core().OnCvarValue(Server().GetPlayer(1), "cl_lw", 0.0f, "0", true);
	EXPECT_EQ(Lines({ "kick #101 \"Detected: cl_lw 0;allowed: 1\"\n\n" }), Server().m_Commands);
	EXPECT_TRUE(Server().m_Chat.empty());
}

TEST_F(CommandTest, RconLockArmsOnceAndRefusesToDisarm)
{
	CRconLock& lock = Core().m_RconLock;
	EXPECT_EQ(Lines({ "[VRL] RconLock is disabled\n" }), Run({ "vrl_rcon" }));
	// While the lock is off, a word read as 0 is accepted silently and changes nothing.
	EXPECT_TRUE(Run({ "vrl_rcon", "0" }).empty());
	EXPECT_FALSE(lock.IsEnabled());
	EXPECT_TRUE(Run({ "vrl_rcon", "abc" }).empty());
	EXPECT_FALSE(lock.IsEnabled());

	EXPECT_TRUE(Run({ "vrl_rcon", "1" }).empty());
	EXPECT_TRUE(lock.IsEnabled());
	// Arming an armed lock again is no error and prints nothing.
	EXPECT_TRUE(Run({ "vrl_rcon", "5" }).empty());
	EXPECT_TRUE(lock.IsEnabled());
	EXPECT_EQ(Lines({ "[VRL] RconLock is enabled\n" }), Run({ "vrl_rcon" }));

	// These words all read as 0. An empty word still counts as an argument, so it is refused
	// instead of being answered with the state.
	for (const char* word : { "0", "x", "" })
	{
		EXPECT_EQ(Lines({ kRconRefusal }), Run({ "vrl_rcon", word })) << word;
		EXPECT_TRUE(lock.IsEnabled());
	}
	EXPECT_EQ(Lines({ "[VRL] RconLock is enabled\n" }), Run({ "vrl_rcon" }));
}

// ---- showheadrev --------------------------------------------------------

TEST_F(CommandTest, ShowHeadRevisionAnnouncesOnlyANewerOne)
{
	// Both figures come in a single print, hence one entry with two line ends. The announcement is
	// a print of its own in front, made for a greater number alone: 0 and an equal 1728 give none,
	// 1729 does.
	EXPECT_EQ(Lines({ "Your revision: 1728\nHeadRevision: 0\n" }), Run({ "showheadrev" }));
	Core().m_UpdateSystem.m_iHeadRevision = 1728;
	EXPECT_EQ(Lines({ "Your revision: 1728\nHeadRevision: 1728\n" }), Run({ "showheadrev" }));
	Core().m_UpdateSystem.m_iHeadRevision = 1729;
	EXPECT_EQ(Lines({ "Update available!\n", "Your revision: 1728\nHeadRevision: 1729\n" }), Run({ "showheadrev" }));
}

// ---- vorlin -------------------------------------------------------------

const char* const kVersionHead = "version 1.4.1.2b (rev1728) (STANDALONE)\n";


TEST_F(CommandTest, VorlinSubCommandsOnTheServerConsole)
{
	Lines out = Run({ "vorlin", "version" });
	ASSERT_EQ(1u, out.size());
	EXPECT_TRUE(IsVersionReply(out[0], kVersionHead)) << out[0];

	EXPECT_EQ(Lines({ std::string(VRL_AUTHOR_TEXT) + "\n" }), Run({ "vorlin", "author" }));
	EXPECT_EQ(Lines({ std::string(VRL_URL_TEXT) + "\n" }), Run({ "vorlin", "url" }));
	EXPECT_EQ(Lines({ "Enabled features:\nAntiWH: 1\nAntiNoflash: 1\nAntiSpeedhack: 1\nCVarBlock: 1\n" }),
		Run({ "vorlin", "show" }));
	// The switches add up from here on: each later reply of show must still have the earlier ones
	// at 0.
	Run({ "vrl_wh", "0" });
	Run({ "vrl_cvarcheck", "0" });
	EXPECT_EQ(Lines({ "Enabled features:\nAntiWH: 0\nAntiNoflash: 1\nAntiSpeedhack: 1\nCVarBlock: 0\n" }),
		Run({ "vorlin", "show" }));
	Run({ "vrl_antinoflash", "0" });
	EXPECT_EQ(Lines({ "Enabled features:\nAntiWH: 0\nAntiNoflash: 0\nAntiSpeedhack: 1\nCVarBlock: 0\n" }),
		Run({ "vorlin", "show" }));

	Run({ "vrl_registercvar", "r_x", "1.5", "2" });
	out = Run({ "vorlin", "cvars" });
	Lines expected = { "Blocked CVars\n" };
	for (int i = 0; i < Block().m_iCount; i++)
	{
		const BlockedCvar& e = Block().m_Cvars[i];
		expected.push_back(std::string(e.szName) + " " + e.szValue + " " + std::to_string(e.iMode) + "\n");
	}
	EXPECT_EQ(expected, out);
	EXPECT_EQ("cl_lc 1 0\n", out[1]);
	// r_x is row 11 of the table, printed one line later because of the heading.
	EXPECT_EQ("r_x 1.5 2\n", out[12]);

	// A sub-command must match exactly: a capital letter, a trailing blank or a second word inside
	// it falls back to the command list.
	for (const char* sub : { "", "Version", "bogus", "show me", "cvars " })
		EXPECT_EQ(Lines({ kCommandList }), Run({ "vorlin", sub })) << sub;
	EXPECT_EQ(Lines({ kCommandList }), Run({ "vorlin" }));
	// Words after a known sub-command are ignored.
	EXPECT_EQ(Lines({ std::string(VRL_URL_TEXT) + "\n" }), Run({ "vorlin", "url", "extra" }));
}

TEST_F(CommandTest, ClientFormGivesTheSameReplies)
{
	Join(3);
	for (const char* sub : { "author", "url", "show", "cvars", "", "nope" })
	{
		// The reply on the server console serves as the expected value, so both forms are held to
		// the same text.
		Lines server = Run({ "vorlin", sub });
		// The client's console keeps the lines of earlier rounds, so it is emptied before each
		// command.
		Server().m_ClientConsole[3].clear();
		EXPECT_TRUE(ClientCommand(3, { "vorlin", sub }));
		EXPECT_EQ(server, Server().m_ClientConsole[3]) << sub;
	}
	Server().m_ClientConsole[3].clear();
	EXPECT_TRUE(ClientCommand(3, { "vorlin", "version" }));
	ASSERT_EQ(1u, Server().m_ClientConsole[3].size());
	EXPECT_TRUE(IsVersionReply(Server().m_ClientConsole[3][0], kVersionHead));
}

// The contract every reply above relies on: the console line end.
TEST_F(CommandTest, ConsoleLineEndRule)
{
	// The text carries no line end of its own. At 125 characters one is added; at 126 and 127 it
	// takes the place of the last character, leaving 125 and 126. Longer text is cut, so 300
	// characters also come out as 126 and the line end.
	const struct
	{
		size_t len;
		std::string expected;
	} cases[] = {
		{ 125, std::string(125, 'a') + "\n" },
		{ 126, std::string(125, 'a') + "\n" },
		{ 127, std::string(126, 'a') + "\n" },
		{ 300, std::string(126, 'a') + "\n" },
	};
	for (const auto& c : cases)
	{
		Server().m_Console.clear();
		const std::string text(c.len, 'a');
		Server().PrintfConsole("%s", text.c_str());
		ASSERT_EQ(1u, Server().m_Console.size());
		EXPECT_EQ(c.expected, Server().m_Console[0]) << c.len;
	}
}

} // namespace
