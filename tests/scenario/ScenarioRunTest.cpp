// Small scenarios played through the real vorlin_gs: expectations that hold
// pass the run, one that does not fails it and says where and why, and the
// figures of the summary come out of the library's decisions.

#include "ScenarioParser.h"
#include "ScenarioRunner.h"
#include "TopDownPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdio.h>

namespace
{
RunOptions Options()
{
	RunOptions options;
	options.strShim = VRL_GS_SHIM;
	options.strStandin = VRL_STANDIN_CS;
	options.strGameDir = VRL_STANDIN_GAMEDIR;
	return options;
}

Scenario Parse(const char* text, const char* name)
{
	Scenario scenario;
	std::vector<std::string> errors;
	EXPECT_TRUE(ParseScenario(text, name, &scenario, &errors)) << (errors.empty() ? "" : errors[0]);
	return scenario;
}

std::string Summary(const CScenarioRunner& runner)
{
	char* text = nullptr;
	size_t size = 0;
	FILE* out = open_memstream(&text, &size);
	runner.PrintSummary(out);
	fclose(out);
	std::string summary(text, size);
	free(text);
	return summary;
}

// Frames of 1/64 s, so that server times and flash ends are exact.
// A and B stand on both sides of a wall; C is in plain sight of A; Mono
// answers a forbidden value; the check kicks from frame 150 on.
const char PASSING[] =
	"server slots 8 frametime 0.015625 frames 700\n"
	"cvar gl_monolights 0\n"
	"box worldspawn -8 -200 0 8 200 128\n"
	"box func_breakable -150 100 0 -50 164 64\n"
	"client A team 1 ping 40 pos -100 0 36\n"
	"client B team 2 ping 45 pos 100 0 36\n"
	"client C team 2 ping 50 pos -100 300 36\n"
	"client Mono team 2 ping 60 pos 300 300 36 cvar gl_monolights 1\n"
	"client Bot team 1 bot pos 0 400 36\n"
	"client Tv relay pos 0 -400 36\n"
	"at 100 flash A hold 1\n"
	"at 150 console \"vrl_cvarcheck 1\"\n"
	"expect 1..end withheld A B\n"
	"expect 1..end withheld B A\n"
	"expect 1..99 sent A C\n"
	"expect 100..162 nobody A except Bot\n"
	"expect 163..end sent A C\n"
	"expect 1..end nobody Bot\n"
	"expect 1..end everybody Tv\n"
	"expect 0..100 chat \"[Vorlin] Mono uses\"\n"
	"expect 150..end kick Mono gl_monolights\n"
	"expect 150..end no chat \"Mono uses\"\n"
	"expect 0..end no kick A\n";
} // namespace

TEST(ScenarioRunTest, HoldingExpectationsPassAndTheFiguresFollowTheDecisions)
{
	Scenario scenario = Parse(PASSING, "pass.vsc");
	CScenarioRunner runner(scenario, Options());
	ASSERT_TRUE(runner.Run()) << runner.LoadError();
	const MatchStats& stats = runner.Stats();
	EXPECT_TRUE(runner.Passed()) << Summary(runner);
	EXPECT_EQ(stats.iPassed, 11);
	EXPECT_EQ(stats.iFailed, 0);
	EXPECT_TRUE(stats.SimErrors.empty());
	EXPECT_EQ(stats.iFramesPlayed, 700);

	// Mono's kick runs at the start of a frame, before its updates.
	ASSERT_EQ(stats.Kicks.size(), 1u);
	int kick = stats.Kicks[0].iFrame;
	EXPECT_GT(kick, 150);
	EXPECT_NE(stats.Kicks[0].strReason.find("gl_monolights"), std::string::npos);
	long long withMono = kick - 1;
	long long withoutMono = 700 - withMono;
	EXPECT_EQ(stats.llUpdates, 6 * withMono + 5 * withoutMono);
	EXPECT_EQ(stats.llAsked, 6 * 5 * withMono + 5 * 4 * withoutMono);
	// The bot's client gets none of the others.
	EXPECT_EQ(stats.llWithheldBy[WITHHELD_BOT_VIEWER], 5 * withMono + 4 * withoutMono);
	// Flashed from frame 100 to the end of its hold at frame 163: all but
	// the bot withheld from A.
	EXPECT_EQ(stats.llWithheldBy[WITHHELD_FLASH], 63 * 4);
	// Alike in latency, A and B are answered from the pair memory between
	// the sweeps.
	EXPECT_GT(stats.llFromMemory, 0);
	EXPECT_LT(stats.llFromMemory, stats.llWithheldBy[WITHHELD_WALL]);
	EXPECT_GT(stats.llTraces, stats.llTracedDecisions);
	EXPECT_GT(stats.llQueries, 0);
	EXPECT_GT(stats.llAnswers, 0);
	EXPECT_EQ(stats.FrameSeconds.size(), 700u);

	// The audit sees the enemy pairs the wall test decides: A with B, C,
	// Mono and the relay (not while flashed), B, C and Mono with A and the
	// relay. It holds the crate opaque, which the library looks through: C
	// and A behind it, and the relay behind it from C, count as leaks.
	ASSERT_NE(runner.Audit(), nullptr);
	HidingAuditCounts audit = runner.Audit()->GetCounts();
	EXPECT_EQ(audit.llObserved, 10 * withMono - 4 * 63 + 7 * withoutMono);
	EXPECT_EQ(audit.llLeaks, (700 - 63) + 700 + 700);
	EXPECT_EQ(audit.llFalseHides, 0);

	std::string summary = Summary(runner);
	EXPECT_NE(summary.find("expectations: 11 passed, 0 failed"), std::string::npos) << summary;
	EXPECT_NE(summary.find("\nPASSED\n"), std::string::npos) << summary;
}

TEST(ScenarioRunTest, AFailingExpectationFailsTheRunAndSaysWhereAndWhy)
{
	const char text[] =
		"server slots 4 frames 50\n"
		"box worldspawn -8 -200 0 8 200 128\n"
		"client A team 1 pos -100 0 36\n"
		"client B team 2 pos 100 0 36\n"
		"expect 10..20 withheld A B\n"
		"expect 10..20 sent A B\n"
		"expect 0..30 kick A\n"
		"at 5 console vrl_wh\n"
		"expect 0..end no console \"[VRL] AntiWallhack\"\n"
		"expect 45 sent A B\n";
	Scenario scenario = Parse(text, "fail.vsc");
	RunOptions options = Options();
	options.iFrames = 40;
	CScenarioRunner runner(scenario, options);
	ASSERT_TRUE(runner.Run()) << runner.LoadError();
	const MatchStats& stats = runner.Stats();
	EXPECT_FALSE(runner.Passed());
	EXPECT_EQ(stats.iPassed, 1);
	EXPECT_EQ(stats.iNotReached, 1);
	ASSERT_EQ(stats.Failures.size(), 3u);
	EXPECT_EQ(stats.Failures[0], "fail.vsc:6: expect 10..20 sent A B: frame 10: B was withheld from A");
	EXPECT_EQ(stats.Failures[1], "fail.vsc:7: expect 0..30 kick A: nothing of the kind in frames 0..30");
	EXPECT_EQ(stats.Failures[2], "fail.vsc:9: expect 0..end no console \"[VRL] AntiWallhack\": frame 5: [VRL] AntiWallhack is enabled");
	std::string summary = Summary(runner);
	EXPECT_NE(summary.find("expectations: 1 passed, 3 failed, 1 beyond the frames played"), std::string::npos) << summary;
	EXPECT_NE(summary.find("\nFAILED\n"), std::string::npos) << summary;
}

TEST(ScenarioRunTest, APictureShowsTheViewersUpdate)
{
	Scenario scenario = Parse(PASSING, "pass.vsc");
	RunOptions options = Options();
	options.iFrames = 20;
	std::string path = testing::TempDir() + "scenario_picture.svg";
	remove(path.c_str());
	PictureRequest request;
	request.strViewer = "A";
	request.iFrame = 10;
	request.strPath = path;
	options.Pictures.push_back(request);
	CScenarioRunner runner(scenario, options);
	ASSERT_TRUE(runner.Run()) << runner.LoadError();
	ASSERT_EQ(runner.Stats().Pictures.size(), 1u);

	std::ifstream file(path);
	std::stringstream svg;
	svg << file.rdbuf();
	// B behind the wall, C in sight, the bot and the relay sent.
	EXPECT_NE(svg.str().find("<svg"), std::string::npos);
	for (const char* part : { ">B<", ">C<", ">Mono<", PictureStateLabel(PICTURE_WALL), PictureStateLabel(PICTURE_SENT) })
		EXPECT_NE(svg.str().find(part), std::string::npos) << part;
	remove(path.c_str());
}

// A cvar line is every client's answer: A has none of his own and is kicked
// for it; B's own answer stands above the line.
TEST(ScenarioRunTest, ACvarLineIsTheAnswerOfEveryClientWithoutHisOwn)
{
	const char text[] =
		"server slots 4 frames 200\n"
		"cvar gl_monolights 1\n"
		"client A team 1 pos -100 0 36\n"
		"client B team 2 pos 100 0 36 cvar gl_monolights 0\n"
		"console \"vrl_cvarcheck 1\"\n"
		"expect 1..end kick A \"gl_monolights 1\"\n"
		"expect 0..end no kick B\n";
	Scenario scenario = Parse(text, "cvarline.vsc");
	CScenarioRunner runner(scenario, Options());
	ASSERT_TRUE(runner.Run()) << runner.LoadError();
	EXPECT_TRUE(runner.Passed()) << Summary(runner);
	ASSERT_EQ(runner.Stats().Kicks.size(), 1u);
	EXPECT_EQ(runner.Stats().Kicks[0].strName, "A");
}

// The player states, a rename and a map change through the real shim: a
// dead viewer without a body sees what the player he watches sees, a
// spectator sees everybody; the announcement takes the new name; after the
// map change the clients are back alive, and the wall, the cvar check, the
// interpolation query and a flash on the new map's clock go on.
TEST(ScenarioRunTest, StatesRenameAndAMapChangeReachTheLibrary)
{
	const char text[] =
		"server slots 8 frametime 0.015625 frames 900\n"
		"box worldspawn -8 -200 0 8 200 128\n"
		"client A team 1 pos -100 0 36\n"
		"client B team 2 pos 100 0 36\n"
		"client D team 1 pos 100 300 36\n"
		"client Mono team 2 pos 300 300 36 cvar gl_monolights 1\n"
		"at 10 state A dead notsolid watching D\n"
		"at 20 state A solid\n"
		"at 30 state A alive watching nobody\n"
		"at 40 state A spectator\n"
		"at 50 state A player\n"
		"at 250 state A dead notsolid watching D\n"
		"at 60 rename Mono Mallory\n"
		"at 300 map vrl_second\n"
		"expect 1..9 withheld A B\n"
		"expect 11..19 sent A B\n"
		"expect 21..29 withheld A B\n"
		"expect 31..39 withheld A B\n"
		"expect 41..49 everybody A\n"
		"expect 51..249 withheld A B\n"
		"expect 251..299 sent A B\n"
		"expect 1..end withheld B A\n"
		"expect 301..end withheld A B\n"
		"expect 61..299 chat \"[Vorlin] Mallory uses\"\n"
		"expect 61..end no chat \"[Vorlin] Mono uses\"\n"
		"expect 301..end chat \"[Vorlin] Mallory uses\"\n"
		"expect 301..end query B gl_monolights\n"
		"expect 301..end query A ex_interp\n"
		"at 400 flash A hold 1\n"
		"expect 301..399 sent A D\n"
		"expect 401..462 nobody A\n"
		"expect 464..end sent A D\n";
	Scenario scenario = Parse(text, "states.vsc");
	RunOptions options = Options();
	CScenarioRunner runner(scenario, options);
	ASSERT_TRUE(runner.Run()) << runner.LoadError();
	EXPECT_TRUE(runner.Passed()) << Summary(runner);
	ASSERT_EQ(runner.Stats().MapChanges.size(), 1u);
	EXPECT_EQ(runner.Stats().MapChanges[0].iFrame, 300);
	std::string summary = Summary(runner);
	EXPECT_NE(summary.find("map change at frame 300: vrl_second"), std::string::npos) << summary;
}

// A client that answers late is still checked; one that never answers is
// asked again and again and never announced; counted expectations, a
// client's console and a server variable's value.
TEST(ScenarioRunTest, LateAndSilentClientsCountsConsolesAndValues)
{
	const char text[] =
		"server slots 4 frametime 0.015625 frames 400\n"
		"client A team 1 pos -100 0 36 answerdelay 30 cvar gl_monolights 1\n"
		"client B team 2 pos 100 0 36 answerdelay never cvar gl_monolights 1\n"
		"client C team 2 pos 100 100 36 cvar gl_monolights 1\n"
		"console \"rcon_password secret\"\n"
		"at 150 answerdelay C never\n"
		"at 5 command A \"vorlin version\"\n"
		"at 6 command A \"vorlin version\"\n"
		"at 20 console \"vrl_rcon 1\"\n"
		"at 30 console \"rcon_password stolen\"\n"
		"expect 31..end chat \"[Vorlin] A uses\"\n"
		"expect 0..30 no chat \"[Vorlin] A uses\"\n"
		"expect 0..end no chat \"[Vorlin] B uses\"\n"
		"expect 0..end query B gl_monolights\n"
		"expect 0..149 chat \"[Vorlin] C uses\"\n"
		"expect 151..end no chat \"[Vorlin] C uses\"\n"
		"expect 0..end 2 client A 1.4.1.2b\n"
		"expect 0..end 0 client B 1.4.1.2b\n"
		"expect 1..end value rcon_password secret\n";
	Scenario scenario = Parse(text, "answers.vsc");
	CScenarioRunner runner(scenario, Options());
	ASSERT_TRUE(runner.Run()) << runner.LoadError();
	EXPECT_TRUE(runner.Passed()) << Summary(runner);
}

TEST(ScenarioRunTest, CountsAndValuesThatDoNotHoldSayHowOftenAndWhat)
{
	const char text[] =
		"server slots 4 frames 100\n"
		"client A team 1 pos -100 0 36\n"
		"client B team 2 pos 100 0 36\n"
		"console \"rcon_password secret\"\n"
		"at 5 command A \"vorlin version\"\n"
		"at 6 command A \"vorlin version\"\n"
		"at 7 command A \"vorlin version\"\n"
		"at 30 console \"rcon_password stolen\"\n"
		"expect 0..end 2 client A 1.4.1.2b\n"
		"expect 0..end 1 client B 1.4.1.2b\n"
		"expect 0..end value rcon_password secret\n"
		"expect 0..end no value rcon_password stolen\n"
		"expect 0..end value sv_nothing 1\n";
	Scenario scenario = Parse(text, "counts.vsc");
	CScenarioRunner runner(scenario, Options());
	ASSERT_TRUE(runner.Run()) << runner.LoadError();
	const MatchStats& stats = runner.Stats();
	EXPECT_FALSE(runner.Passed());
	ASSERT_EQ(stats.Failures.size(), 5u) << Summary(runner);
	EXPECT_EQ(stats.Failures[0].rfind("counts.vsc:9: expect 0..end 2 client A 1.4.1.2b: 3 times in frames 0..100, "
		"the first beyond the count at frame 7: ", 0), 0u) << stats.Failures[0];
	EXPECT_EQ(stats.Failures[1], "counts.vsc:10: expect 0..end 1 client B 1.4.1.2b: 0 times in frames 0..100");
	EXPECT_EQ(stats.Failures[2], "counts.vsc:11: expect 0..end value rcon_password secret: frame 30: rcon_password is \"stolen\"");
	EXPECT_EQ(stats.Failures[3], "counts.vsc:12: expect 0..end no value rcon_password stolen: frame 30: rcon_password is \"stolen\"");
	EXPECT_EQ(stats.Failures[4], "counts.vsc:13: expect 0..end value sv_nothing 1: frame 0: sv_nothing does not exist");
}
