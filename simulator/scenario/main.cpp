// vorlin_match: plays a scenario through the real vorlin_gs in the GoldSrc
// server simulator, or through vorlin_src in the Source one, and prints
// what happened. Exit code 0 when every
// expectation held, 1 when one failed or the simulator saw a fault, 2 when
// the scenario or the command line is wrong or the library did not load.

#include "ScenarioParser.h"
#include "ScenarioRunner.h"
#include "ScenarioWords.h"

#include <stdio.h>
#include <string.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <string>
#include <vector>

namespace
{
// The --metamod text depends on VRL_METAHOST just as the option itself does in main, so help lists
// it only where it is understood.
void Usage(FILE* out)
{
	fprintf(out,
		"usage: vorlin_match [options] [SCENARIO]\n"
		"Plays SCENARIO (default: the bundled match, %s) through vorlin_gs.\n"
		"  --engine goldsrc|source|source-metamod   the server: GoldSrc (vorlin_gs), or Source (vorlin_src\n"
		"                                by the server-plugin loader or by Metamod:Source)\n"
		"  --frames N                    play at most N frames\n"
		"  --picture VIEWER:FRAME:FILE   write a top-down SVG of VIEWER's update at FRAME\n"
		"  --audit-grid N                sample points per axis in the hiding audit (default 3)\n"
		"  --no-audit                    no hiding audit\n"
		"  --quiet                       no progress lines\n"
		"  --digest                      print one hash over every trace and update answer, and one\n"
		"                                over the answers alone that no order of asking changes\n"
		"  --updates-by-entity           GoldSrc: ask entity by entity across the clients, not\n"
		"                                client by client as the engine does\n"
		"  --shim FILE, --standin FILE, --game-dir DIR   other libraries than the built ones\n"
		"                                (the timing: GoldSrc only)\n",
		VRL_BUNDLED_MATCH);
#ifdef VRL_METAHOST
	fprintf(out, "  --metamod                     through vorlin_mm_win under our Metamod host instead\n");
#endif
}

// Cuts at the first two colons only, so the path may hold more: "bob:120:C:/a.svg" gives viewer
// bob, frame 120 and path C:/a.svg. An empty viewer or path is refused, as is a frame below 1.
// After a false result request may be half filled.
bool ParsePicture(const std::string& text, PictureRequest* request)
{
	size_t first = text.find(':');
	size_t second = first == std::string::npos ? first : text.find(':', first + 1);
	if (second == std::string::npos || first == 0 || second + 1 >= text.size())
		return false;
	request->strViewer = text.substr(0, first);
	request->strPath = text.substr(second + 1);
	return ReadScenarioInt(text.substr(first + 1, second - first - 1), &request->iFrame) && request->iFrame > 0;
}
} // namespace

int main(int argc, char** argv)
{
	RunOptions options;
	options.strShim = VRL_GS_SHIM;
	options.strStandin = VRL_STANDIN_CS;
	options.strGameDir = VRL_STANDIN_GAMEDIR;
	// Progress goes to stderr, which leaves stdout to the summary; --quiet turns it off with a
	// null pointer.
	options.pProgress = stderr;
	std::string file = VRL_BUNDLED_MATCH;
	bool fileGiven = false;
	bool digest = false;
	bool shimGiven = false;
	bool standinGiven = false;

	for (int i = 1; i < argc; i++)
	{
		std::string arg = argv[i];
		// An option that stands last without its value matches none of the branches asking for
		// hasValue and falls through to the "unknown option or missing value" branch.
		bool hasValue = i + 1 < argc;
		if (arg == "--help" || arg == "-h")
		{
			Usage(stdout);
			return 0;
		}
		else if (arg == "--quiet")
			options.pProgress = nullptr;
		else if (arg == "--digest")
			digest = true;
		else if (arg == "--no-audit")
			options.bAudit = false;
		else if (arg == "--frames" && hasValue)
		{
			// ++i takes the value out of the loop's way, and argv[i] in the message below is then
			// the value, not the option.
			if (!ReadScenarioInt(argv[++i], &options.iFrames) || options.iFrames < 1)
			{
				fprintf(stderr, "vorlin_match: --frames takes a positive whole number, not \"%s\"\n", argv[i]);
				return 2;
			}
		}
		else if (arg == "--audit-grid" && hasValue)
		{
			if (!ReadScenarioInt(argv[++i], &options.iAuditGrid) || options.iAuditGrid < 1 || options.iAuditGrid > HIDING_MAX_GRID)
			{
				fprintf(stderr, "vorlin_match: --audit-grid takes 1 to %d, not \"%s\"\n", HIDING_MAX_GRID, argv[i]);
				return 2;
			}
		}
		else if (arg == "--picture" && hasValue)
		{
			PictureRequest request;
			if (!ParsePicture(argv[++i], &request))
			{
				fprintf(stderr, "vorlin_match: --picture takes VIEWER:FRAME:FILE, not \"%s\"\n", argv[i]);
				return 2;
			}
			options.Pictures.push_back(request);
		}
		else if (arg == "--engine" && hasValue)
		{
			// Without VRL_MATCH_SOURCE the two Source names are not compiled in and end in the
			// same refusal as a misspelt one.
			std::string engine = argv[++i];
			if (engine == "goldsrc")
				options.eEngine = MATCH_GOLDSRC;
#if defined(VRL_MATCH_SOURCE)
			else if (engine == "source")
				options.eEngine = MATCH_SOURCE;
			else if (engine == "source-metamod")
				options.eEngine = MATCH_SOURCE_METAMOD;
#endif
			else
			{
				fprintf(stderr, "vorlin_match: --engine takes goldsrc, source or source-metamod, not \"%s\"\n", argv[i]);
				return 2;
			}
		}
		else if (arg == "--updates-by-entity")
			options.bUpdatesByEntity = true;
#ifdef VRL_METAHOST
		else if (arg == "--metamod")
		{
			// Options apply in order: a later --shim or --game-dir replaces these paths, while an
			// earlier one is replaced by them.
			options.strShim = VRL_METAHOST;
			options.strGameDir = VRL_MM_GAMEDIR;
		}
#endif
		else if (arg == "--shim" && hasValue)
		{
			options.strShim = argv[++i];
			shimGiven = true;
		}
		else if (arg == "--standin" && hasValue)
		{
			options.strStandin = argv[++i];
			standinGiven = true;
		}
		else if (arg == "--game-dir" && hasValue)
			options.strGameDir = argv[++i];
		else if (arg.size() > 1 && arg[0] == '-')
		{
			fprintf(stderr, "vorlin_match: unknown option or missing value: %s\n", arg.c_str());
			Usage(stderr);
			return 2;
		}
		else if (!fileGiven)
		{
			// A lone "-" gets here as a file name, since an option needs at least one character
			// after the dash.
			file = arg;
			fileGiven = true;
		}
		else
		{
			fprintf(stderr, "vorlin_match: one scenario at a time (%s and %s)\n", file.c_str(), arg.c_str());
			return 2;
		}
	}

#if defined(VRL_MATCH_SOURCE)
	// Waits until all arguments are read, because --engine may stand before or after --shim and
	// --standin. The GoldSrc defaults set at the top give way to the Source ones only where the
	// user named no library.
	if (options.eEngine != MATCH_GOLDSRC)
	{
		if (!shimGiven)
			options.strShim = VRL_SRC_PLUGIN;
		if (!standinGiven)
			options.strStandin = VRL_SRC_STANDIN_GAME;
	}
#endif
	(void)shimGiven;
	(void)standinGiven;

	Scenario scenario;
	std::vector<std::string> errors;
	if (!LoadScenario(file, &scenario, &errors))
	{
		// A file that is no scenario at all would fill the screen.
		const size_t shown = 20;
		for (size_t i = 0; i < errors.size() && i < shown; i++)
			fprintf(stderr, "%s\n", errors[i].c_str());
		if (errors.size() > shown)
			fprintf(stderr, "%s: %zu more problems\n", file.c_str(), errors.size() - shown);
		return 2;
	}
#if defined(VRL_MATCH_SOURCE)
	// Has to happen before the runner is built from the scenario, so that it sees the Source names
	// of the variables from the start.
	if (options.eEngine != MATCH_GOLDSRC)
		TranslateScenarioForSource(&scenario);
#endif
	// Checked before the match is played, so a misspelt viewer ends the program at once instead of
	// after a whole run.
	for (const PictureRequest& request : options.Pictures)
		if (scenario.FindClient(request.strViewer) < 0)
		{
			fprintf(stderr, "vorlin_match: --picture: %s has no client \"%s\"\n", file.c_str(), request.strViewer.c_str());
			return 2;
		}

	// The Source simulator takes the process's stdout as its console while it
	// runs; the summary goes to the stdout the program was given.
	FILE* out = stdout;
#if defined(VRL_MATCH_SOURCE)
	// The copy must be made before Run: it keeps pointing at the original output when the
	// simulator puts its own file on STDOUT_FILENO. If dup or fdopen fails, out stays stdout.
	int outFd = dup(STDOUT_FILENO);
	FILE* given = outFd >= 0 ? fdopen(outFd, "w") : nullptr;
	if (given)
		out = given;
#endif
	CScenarioRunner runner(scenario, options);
	if (!runner.Run())
	{
		// A failed Run gives 2, which keeps a library that did not load apart from an expectation
		// that did not hold, which gives 1.
		fprintf(stderr, "vorlin_match: %s\n", runner.LoadError().c_str());
		return 2;
	}
	runner.PrintSummary(out);
	// The server may keep no digest and return null; the else branch then says so, and the exit
	// code does not change.
	if (digest && runner.Digest())
	{
		char hash[32];
		// Both hashes use this one buffer, so the first has to be printed before the second is
		// formatted over it.
		CSimDigest::FormatHash(runner.Digest()->AnswerSetHash(), hash, sizeof(hash));
		fprintf(out, "answer set %s\n", hash);
		runner.Digest()->Format(hash, sizeof(hash));
		fprintf(out, "digest %s (%lld traces, %lld update answers)\n", hash, runner.Digest()->Traces(), runner.Digest()->Answers());
	}
	else if (digest)
		fprintf(out, "digest: not kept by this server\n");
	fflush(out);
	return runner.Passed() ? 0 : 1;
}
