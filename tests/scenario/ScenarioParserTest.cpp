// The scenario format: what a good file becomes, and the message each kind
// of bad line gets.

#include "ScenarioParser.h"
#include "ScenarioWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Lines 1 to 3 of every case.
const char PRELUDE[] =
	"server slots 3 frames 100\n"
	"client A team 1\n"
	"client B team 2\n";

// Parses a text that must be refused and hands back the messages. The name t.vsc given here is the
// prefix the tests expect in front of the line number. A text that parses after all fails the test
// but still returns, so callers check the size of the list before they index it.
std::vector<std::string> Errors(const std::string& text)
{
	Scenario scenario;
	std::vector<std::string> errors;
	EXPECT_FALSE(ParseScenario(text, "t.vsc", &scenario, &errors));
	return errors;
}
} // namespace

TEST(ScenarioParserTest, ReadsEveryKindOfDirective)
{
	// The actions stand out of frame order on purpose: 30, then 20 twice, then an interp line
	// without a frame. The checks below depend on how the parser sorts them.
	const char text[] =
		"# a comment line\n"
		"server slots 4 frametime 0.02 frames 500 answerdelay 2 map de_test\n"
		"cvar gl_monolights 0\n"
		"box worldspawn 10 0 0  -10 100 128   # corners in any order\n"
		"box func_door_rotating 0 0 0 8 64 100\n"
		"client \"Dr Who\" team 1 ping 40 interp 0.05 pos 1 2 36 cvar gl_monolights 1\n"
		"client Bot bot team 2 join 10\n"
		"client Tv relay\n"
		"client Made gamebot\n"
		"engine_table 143\n"
		"at 30 walk \"Dr Who\" 250 bounce 0,0,36 100,0,36\n"
		"at 20 flash all hold 2.5 alpha 200 fade 1\n"
		"at 20 console \"vrl_cvarcheck 1\"\n"
		"interp Bot 0.1\n"
		"expect 5..end nobody Bot except Tv\n"
		"expect 0..50 no kick \"Dr Who\" Detected\n"
		"expect 7 sent Tv \"Dr Who\"\n";
	Scenario s;
	std::vector<std::string> errors;
	// The message picks errors[0] only if there is one, as a parse may fail without leaving a
	// text.
	ASSERT_TRUE(ParseScenario(text, "good.vsc", &s, &errors)) << (errors.empty() ? "" : errors[0]);

	EXPECT_EQ(s.Server.iSlots, 4);
	EXPECT_FLOAT_EQ(s.Server.flFrameTime, 0.02f);
	EXPECT_EQ(s.Server.iFrames, 500);
	EXPECT_EQ(s.Server.iAnswerDelay, 2);
	EXPECT_EQ(s.Server.strMap, "de_test");
	// The engine_table line stands on its own in the file, yet its number ends up among the
	// server's settings.
	EXPECT_EQ(s.Server.iEngineEntries, 143);
	EXPECT_TRUE(s.Clients[1].IsBot());
	EXPECT_FALSE(s.Clients[1].bGameBot);
	// A gamebot counts as a bot as well; bGameBot is what tells client Made from the plain bot in
	// Clients[1].
	EXPECT_TRUE(s.Clients[3].IsBot());
	EXPECT_TRUE(s.Clients[3].bGameBot);
	ASSERT_EQ(s.Boxes.size(), 2u);
	// The corners are sorted axis by axis: x was written as 10 and then -10, and comes out as
	// minimum -10 and maximum 10.
	EXPECT_EQ(s.Boxes[0].vecMins[0], -10.0f);
	EXPECT_EQ(s.Boxes[0].vecMaxs[0], 10.0f);
	EXPECT_EQ(s.Boxes[1].strClass, "func_door_rotating");

	ASSERT_EQ(s.Clients.size(), 4u);
	const ScenarioClient& who = s.Clients[0];
	EXPECT_EQ(who.strName, "Dr Who");
	// The client line has no auth option, so the parser supplies this id itself.
	EXPECT_EQ(who.strAuthId, "STEAM_0:0:1001");
	EXPECT_EQ(who.strInterp, "0.05");
	// Only the cvar from the client's own line is listed here; the file's separate line "cvar
	// gl_monolights 0" neither adds an entry nor replaces his value 1.
	ASSERT_EQ(who.Cvars.size(), 1u);
	EXPECT_EQ(who.Cvars[0].strValue, "1");
	EXPECT_TRUE(s.Clients[1].IsBot());
	EXPECT_EQ(s.Clients[1].iJoinFrame, 10);
	EXPECT_TRUE(s.Clients[2].IsRelay());

	// Actions by frame, file order within a frame; clients by slot.
	ASSERT_EQ(s.Actions.size(), 4u);
	// The line "interp Bot 0.1" has no frame, so it counts as frame 0 and sorts to the front
	// although it is written last. It has no kind of its own but becomes a SETCVAR of ex_interp.
	EXPECT_EQ(s.Actions[0].eKind, ScenarioAction::SETCVAR);
	EXPECT_EQ(s.Actions[0].iFrame, 0);
	// Clients in actions and expectations are slots counted from 1, while s.Clients is indexed
	// from 0: Bot is slot 2 here and Clients[1] above.
	EXPECT_EQ(s.Actions[0].iClient, 2);
	EXPECT_EQ(s.Actions[0].strText, "ex_interp");
	// Flash and console share frame 20 and keep their file order; the walk of frame 30 comes last
	// although it is written before both.
	EXPECT_EQ(s.Actions[1].eKind, ScenarioAction::FLASH);
	EXPECT_EQ(s.Actions[1].iClient, SCENARIO_ALL);
	EXPECT_EQ(s.Actions[1].iValue, 200);
	EXPECT_EQ(s.Actions[2].eKind, ScenarioAction::CONSOLE);
	EXPECT_EQ(s.Actions[2].strText, "vrl_cvarcheck 1");
	EXPECT_EQ(s.Actions[3].eKind, ScenarioAction::WALK);
	EXPECT_EQ(s.Actions[3].eMode, WALK_BOUNCE);
	EXPECT_EQ(s.Actions[3].Points.size(), 2u);

	ASSERT_EQ(s.Expects.size(), 3u);
	EXPECT_EQ(s.Expects[0].eKind, ScenarioExpect::NOBODY);
	EXPECT_EQ(s.Expects[0].iLast, SCENARIO_END);
	// The exceptions are kept as slots too; Tv is the third client, hence 3.
	EXPECT_EQ(s.Expects[0].Except, std::vector<int>{ 3 });
	EXPECT_TRUE(s.Expects[1].bNever);
	EXPECT_EQ(s.Expects[1].iViewer, 1);
	EXPECT_EQ(s.Expects[1].strText, "Detected");
	EXPECT_EQ(s.Expects[2].iViewer, 3);
	EXPECT_EQ(s.Expects[2].iTarget, 1);
	// The line is kept as it was written, quotes included; the runner's failure messages quote it
	// after the file name and line number.
	EXPECT_EQ(s.Expects[2].strSource, "expect 7 sent Tv \"Dr Who\"");
}

TEST(ScenarioParserTest, ReadsMapChangesStatesAnswerDelaysAndTheNewExpectations)
{
	// The map change of frame 100 is written before the other actions, so it has to move from
	// first place to last, Actions[6].
	const char text[] =
		"server slots 4 frames 500\n"
		"client A team 1 answerdelay never\n"
		"client B team 2 answerdelay 40\n"
		"client C team 2\n"
		"at 100 map de_second\n"
		"at 10 state A dead notsolid watching B\n"
		"at 20 state A alive solid watching nobody player\n"
		"at 30 state C spectator\n"
		"at 40 rename B \"B \\\"the\\\" one\\n\"\n"
		"at 50 answerdelay B 3\n"
		"at 60 answerdelay C never\n"
		"expect 0..end 2 kick A gl_\n"
		"expect 1..99 0 chat hi\n"
		"expect 5..end client B \"[VRL] \"\n"
		"expect 101..end query C ex_interp\n"
		"expect 0..end value rcon_password \"\"\n"
		"expect 0..end no value sv_cheats 1\n";
	Scenario s;
	std::vector<std::string> errors;
	ASSERT_TRUE(ParseScenario(text, "new.vsc", &s, &errors)) << (errors.empty() ? "" : errors[0]);
	// An answer delay has three forms after parsing: SCENARIO_NEVER for the word never, the given
	// number of frames, and 0 if the option is left out. A written 0 is refused, as the table of
	// bad lines shows, so 0 can only mean that nothing was said.
	EXPECT_EQ(s.Clients[0].iAnswerDelay, SCENARIO_NEVER);
	EXPECT_EQ(s.Clients[1].iAnswerDelay, 40);
	EXPECT_EQ(s.Clients[2].iAnswerDelay, 0);

	ASSERT_EQ(s.Actions.size(), 7u);
	// One state line may set several things at once. What it does not mention is stored as
	// SCENARIO_KEEP, not as 0, because 0 is a real value: alive, notsolid or player. Here dead
	// gives 2, notsolid gives 0, watching B gives slot 2, and the spectator field stays at keep.
	const ScenarioAction& dead = s.Actions[0];
	EXPECT_EQ(dead.eKind, ScenarioAction::STATE);
	EXPECT_EQ(dead.iClient, 1);
	EXPECT_EQ(dead.iDeadFlag, 2);
	EXPECT_EQ(dead.iSolid, 0);
	EXPECT_EQ(dead.iSpectator, SCENARIO_KEEP);
	EXPECT_EQ(dead.iWatched, 2);
	const ScenarioAction& alive = s.Actions[1];
	EXPECT_EQ(alive.iDeadFlag, 0);
	EXPECT_EQ(alive.iSolid, 1);
	EXPECT_EQ(alive.iSpectator, 0);
	// Slots start at 1, which leaves 0 free to stand for "watching nobody".
	EXPECT_EQ(alive.iWatched, 0);
	EXPECT_EQ(s.Actions[2].iSpectator, 1);
	EXPECT_EQ(s.Actions[2].iDeadFlag, SCENARIO_KEEP);
	EXPECT_EQ(s.Actions[3].eKind, ScenarioAction::RENAME);
	// Two layers of escapes are at work: the C++ literal yields \" and \n as two characters each,
	// and the parser turns those into a quote and a line break.
	EXPECT_EQ(s.Actions[3].strText, "B \"the\" one\n");
	EXPECT_EQ(s.Actions[4].eKind, ScenarioAction::ANSWERDELAY);
	EXPECT_EQ(s.Actions[4].iValue, 3);
	EXPECT_EQ(s.Actions[5].iValue, SCENARIO_NEVER);
	EXPECT_EQ(s.Actions[6].eKind, ScenarioAction::MAP);
	EXPECT_EQ(s.Actions[6].iFrame, 100);
	EXPECT_EQ(s.Actions[6].strText, "de_second");

	ASSERT_EQ(s.Expects.size(), 6u);
	EXPECT_EQ(s.Expects[0].eKind, ScenarioExpect::KICK);
	EXPECT_EQ(s.Expects[0].iCount, 2);
	EXPECT_EQ(s.Expects[1].iCount, 0);
	// A count of 0 is stored as a count and does not set bNever, which belongs to the word no.
	// Expects[5] below is the other form.
	EXPECT_FALSE(s.Expects[1].bNever);
	EXPECT_EQ(s.Expects[2].eKind, ScenarioExpect::CLIENT);
	EXPECT_EQ(s.Expects[2].iViewer, 2);
	// Without a count the field is -1, so that it cannot be taken for the count 0 of Expects[1].
	EXPECT_EQ(s.Expects[2].iCount, -1);
	// The quotes in the file keep the blank at the end as part of the text.
	EXPECT_EQ(s.Expects[2].strText, "[VRL] ");
	EXPECT_EQ(s.Expects[3].eKind, ScenarioExpect::QUERY);
	EXPECT_EQ(s.Expects[3].iViewer, 3);
	EXPECT_EQ(s.Expects[3].strText, "ex_interp");
	EXPECT_EQ(s.Expects[4].eKind, ScenarioExpect::VALUE);
	// A value expectation needs two texts: the variable goes into strName and the wanted value
	// into strText.
	EXPECT_EQ(s.Expects[4].strName, "rcon_password");
	EXPECT_EQ(s.Expects[4].strText, "");
	EXPECT_TRUE(s.Expects[5].bNever);
}

// Escapes put any byte but NUL into a word, in quotes or not.
TEST(ScenarioParserTest, EscapesGiveQuotesBackslashesAndControlCharacters)
{
	struct Case
	{
		const char* pszLine;
		std::vector<std::string> Words;
	};
	// Backslashes are doubled for C++, so "\\x01" reaches the splitter as four characters and must
	// come out as one byte. The last two cases show that an escaped character loses its special
	// role: \" outside quotes opens no quoted word, and \x23 gives a # that starts no comment,
	// while the bare # after it does.
	const Case cases[] = {
		{ "say \"a \\\"quoted\\\" word\"", { "say", "a \"quoted\" word" } },
		{ "say back\\\\slash", { "say", "back\\slash" } },
		{ "say \"1\\n\\n[ADMIN] x\"", { "say", "1\n\n[ADMIN] x" } },
		{ "say a\\tb\\rc", { "say", "a\tb\rc" } },
		{ "say \\x01\\x7f\\xFF", { "say", "\x01\x7f\xff" } },
		{ "say \\\"", { "say", "\"" } },
		{ "say \\x23 # a comment", { "say", "#" } },
	};
	for (const Case& c : cases)
	{
		std::vector<std::string> words;
		std::string error;
		// Calls the splitter directly, without the parser, so the first word need not be a known
		// directive.
		ASSERT_TRUE(SplitScenarioLine(c.pszLine, &words, &error)) << c.pszLine << ": " << error;
		EXPECT_EQ(words, c.Words) << c.pszLine;
	}
}

TEST(ScenarioParserTest, EachBadLineGetsFileLineAndWhat)
{
	struct Case
	{
		const char* pszLines;   // from line 4 on
		int iLine;
		const char* pszMessage;
	};
	// Over 5000 characters, past the limit of 4096. The string has a name because the table keeps
	// only its c_str() pointer, which must stay valid until the loop is done.
	const std::string longLine = "console \"" + std::string(5000, 'x') + "\"";
	const Case cases[] = {
		// Lines that cannot be read.
		{ "console \"status", 4, "unclosed quote" },
		{ "console st\001tus", 4, "control character 1 in the line" },
		{ longLine.c_str(), 4, "line too long (more than 4096 characters)" },
		{ "\x7f\x80\xff", 4, "control character 127 in the line" },
		{ "bogus 1 2", 4, "unknown directive \"bogus\"" },
		{ "engine_table 140", 4, "engine_table: the first missing entry 140 is out of range (141 to 157)" },
		{ "engine_table 158", 4, "engine_table: the first missing entry 158 is out of range (141 to 157)" },
		{ "engine_table 150 2", 4, "engine_table: unexpected \"2\"" },
		// The server.
		{ "server slots 8", 4, "server: given twice (first at line 1)" },
		// The map.
		{ "box worldspawn 0 0 0 10 10", 4, "box: missing corner z" },
		{ "box worldspawn 0 0 0 10 x 10", 4, "box: corner y \"x\" is not a number" },
		{ "box worldspawn 0 0 0 10 10 inf", 4, "box: corner z \"inf\" is not a number" },
		{ "box worldspawn 2000000 0 0 1 1 1", 4, "box: corner x 2000000 is out of range (-1e+06 to 1e+06)" },
		{ "box worldspawn 0 0 0 10 10 0", 4, "box: the box has no thickness along z" },
		{ "box worldspawn 0 0 0 10 10 10 11", 4, "box: unexpected \"11\"" },
		// Clients.
		{ "client A team 1", 4, "client: a client named \"A\" is already defined at line 2" },
		{ "client all", 4, "client: \"all\" is no client name (it stands for every client)" },
		{ "client C team x", 4, "client: team \"x\" is not a whole number" },
		{ "client C ping 99999", 4, "client: ping 99999 is out of range (0 to 5000)" },
		{ "client C interp nan", 4, "client: interp \"nan\" is not a number" },
		{ "client C colour red", 4, "client: unknown option \"colour\" (team, ping, interp, auth, bot, gamebot, relay, pos, join, answerdelay, cvar)" },
		{ "client C answerdelay 0", 4, "client: answer delay (frames, or never) 0 is out of range (1 to 100000)" },
		{ "client C\nclient D", 5, "client 4 of 4, but the server has 3 slots" },
		// Actions.
		{ "walk A 250 fly 1,2,3", 4, "walk: mode \"fly\" is not once, loop or bounce" },
		{ "walk A 250 loop 1,2,36", 4, "walk: loop needs at least two points" },
		{ "walk A 250 once 1,2", 4, "walk: point \"1,2\" is not x,y,z" },
		{ "walk A 0 once 1,2,3", 4, "walk: speed 0 is out of range (1 to 10000)" },
		{ "walk Z 250 once 1,2,3", 4, "unknown client \"Z\"" },
		{ "setcvar A gl_monolights", 4, "setcvar: missing the cvar value" },
		{ "command A", 4, "command: missing the command line" },
		{ "at x console status", 4, "at: the frame \"x\" is not a whole number" },
		{ "at 5", 4, "at: missing the action" },
		{ "at 500 console status", 4, "at: frame 500 is beyond the last frame (100)" },
		{ "at 5 box worldspawn 0 0 0 1 1 1", 4,
			"at: \"box\" is no action (join, leave, place, walk, stop, flash, console, command, ping, team, setcvar, interp, "
			"map, rename, state, answerdelay)" },
		{ "map de_dust", 4, "map: a map change happens at a frame (at N map NAME, N from 1 on)" },
		{ "at 0 map de_dust", 4, "map: a map change happens at a frame (at N map NAME, N from 1 on)" },
		{ "at 5 map", 4, "map: missing the map name" },
		{ "at 5 rename A \"\"", 4, "rename: a name has 1 to 31 characters" },
		{ "at 5 rename A 12345678901234567890123456789012", 4, "rename: a name has 1 to 31 characters" },
		{ "at 5 state A", 4, "state: missing the state (alive, dying, dead, solid, notsolid, spectator, player, watching NAME|nobody)" },
		{ "at 5 state A asleep", 4, "state: \"asleep\" is no state (alive, dying, dead, solid, notsolid, spectator, player, watching NAME|nobody)" },
		{ "at 5 state A dead alive", 4, "state: \"alive\" says again what an earlier word said" },
		{ "at 5 state A dead watching", 4, "state: missing the watched client (or nobody)" },
		{ "at 5 state A dead watching Q", 4, "unknown client \"Q\"" },
		{ "at 5 answerdelay A soon", 4, "answerdelay: answer delay (frames, or never) \"soon\" is not a whole number" },
		// Escapes.
		{ "console \"say \\q\"", 4, "unknown escape \\q (escapes: \\\" \\\\ \\n \\r \\t \\xHH)" },
		{ "console \"say \\x4\"", 4, "\\x needs two hexadecimal digits" },
		{ "console say\\x00", 4, "\\x00: a word cannot hold a NUL byte" },
		{ "console say\\", 4, "a backslash ends the line (escapes: \\\" \\\\ \\n \\r \\t \\xHH)" },
		{ "at 5 flash A alpha 255", 4, "flash: missing hold SECONDS" },
		{ "at 5 flash A hold 20", 4, "flash: hold 20 is out of range (0 to 15.9998)" },
		{ "at 5 flash A hold 1 colour red", 4, "flash: unknown option \"colour\" (hold, fade, alpha)" },
		// Expectations.
		{ "expect 50..10 sent A B", 4, "expect: range 50..10 runs backwards" },
		{ "expect 5..x chat hi", 4, "expect: \"5..x\" is not a frame or range (N, N..M, N..end)" },
		{ "expect 5 no sent A B", 4, "expect: \"no\" goes with kick, chat, console, log, client, query and value; sent has its opposite" },
		{ "expect 5 2 sent A B", 4, "expect: a count goes with kick, chat, console, log, client and query; sent holds in every frame" },
		{ "expect 5 2 value sv_cheats 0", 4, "expect: a count goes with kick, chat, console, log, client and query; value holds in every frame" },
		{ "expect 5 -1 kick A", 4, "expect: the count -1 is out of range (0 to 100000000)" },
		{ "expect 5 client A", 4, "expect: missing the text" },
		{ "expect 5 query Q ex_interp", 4, "unknown client \"Q\"" },
		{ "expect 5 value sv_cheats", 4, "expect: missing the value" },
		{ "expect 0 withheld A B", 4, "expect: frame 0 is the set-up and has no client updates" },
		{ "expect 5 sees A B", 4, "expect: \"sees\" is not sent, withheld, nobody, everybody, kick, chat, console, log, client, query or value" },
		{ "expect 5 sent A A", 4, "expect: viewer and target are the same client" },
		{ "expect 5 sent A", 4, "expect: missing the target" },
		{ "expect 5 nobody A except", 4, "expect: missing the clients after except" },
		{ "expect 5 nobody A except Q", 4, "unknown client \"Q\"" },
		{ "expect 5..200 chat hi", 4, "expect: frame 200 is beyond the last frame (100)" },
	};
	for (const Case& c : cases)
	{
		std::vector<std::string> errors = Errors(std::string(PRELUDE) + c.pszLines + "\n");
		// One bad line must give exactly one message, with no follow-up errors. The assertion also
		// guards errors[0], and it ends the whole test at the first case that breaks it, so later
		// cases are then not tried.
		ASSERT_EQ(errors.size(), 1u) << c.pszLines;
		// The full text is compared, so rewording a message in the parser, or adding an option to
		// one of its lists, needs the same change in the table.
		EXPECT_EQ(errors[0], "t.vsc:" + std::to_string(c.iLine) + ": " + c.pszMessage) << c.pszLines;
	}
}

TEST(ScenarioParserTest, EveryBadLineIsReportedAndNoneIsPlayed)
{
	std::vector<std::string> errors = Errors(std::string(PRELUDE) + "bogus\n\nbox\nclient A\n");
	ASSERT_EQ(errors.size(), 3u);
	EXPECT_EQ(errors[0], "t.vsc:4: unknown directive \"bogus\"");
	EXPECT_EQ(errors[1], "t.vsc:6: box: missing the class name");
	EXPECT_EQ(errors[2], "t.vsc:7: client: a client named \"A\" is already defined at line 2");
}

TEST(ScenarioParserTest, AFileThatCannotBeReadIsNamed)
{
	struct Case
	{
		const char* pszPath;
		const char* pszMessage;
	};
	// Two different steps fail here: the first path cannot be opened at all, while a directory
	// opens and fails only when it is read. The ends of the messages are the system's own error
	// texts, so they depend on the platform and its language setting.
	const Case cases[] = {
		{ "/nonexistent/match.vsc", "/nonexistent/match.vsc: cannot open: No such file or directory" },
		{ "/", "/: cannot read: Is a directory" },
	};
	for (const Case& c : cases)
	{
		Scenario scenario;
		std::vector<std::string> errors;
		EXPECT_FALSE(LoadScenario(c.pszPath, &scenario, &errors));
		ASSERT_EQ(errors.size(), 1u);
		// There is no line number in these messages, since no line was ever read.
		EXPECT_EQ(errors[0], c.pszMessage);
	}
}
