// Figures b, c and d: full client-update rounds (every client's update,
// every player entity) through the real shim in the GoldSrc simulator.
//
//   bench_gs_round [--reps R] [--frames F] [--players 8,16,32]
//       Times the rounds of the shim with the pair memory, of the shim built
//       without it, and of the stand-in game alone (the game's own packing,
//       which the shim calls for every entity it lets through). Each
//       configuration runs in its own process: the shim's state lives for
//       the process.
//   bench_gs_round --callgrind memory|nomemory N [--warmup W] [--frames F]
//       One configuration, for valgrind --tool=callgrind: W frames, then
//       the statistics are zeroed, F frames run and are dumped. With
//       --collect-atstart=no --toggle-collect='CServerPlugin::CheckTransmit*'
//       the dump holds exactly the library's pfnAddToFullPack calls.
//   bench_gs_round --digest [--frames F] [--players 8,16,32]
//       The hash of every trace and update answer over 60 warm-up frames
//       and F more (default 60), with and without the pair memory: one line
//       per configuration. Builds that decide and trace alike print the same.

#include "BenchMatch.h"
#include "CallgrindMarks.h"
#include "RoundWatch.h"

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
// Values index kVariantNames and the loop in main. RunDigests walks from VARIANT_MEMORY to
// VARIANT_NO_MEMORY, so those two must stay adjacent and in this order.
enum Variant
{
	VARIANT_MEMORY,
	VARIANT_NO_MEMORY,
	VARIANT_GAME_ALONE,
	VARIANT_COUNT
};

const char* const kVariantNames[VARIANT_COUNT] = { "memory", "no memory", "game alone" };
const int kWarmupFrames = 60;   // the first interpolation answers and cvar cycles are in
const int kCalibrationCount = 200000;

// Bots stay at 0 and bEverything stays false, so Busy never runs here and a round holds only
// walking human players.
BenchMatchOptions OptionsFor(Variant variant, int players)
{
	BenchMatchOptions options;
	options.iPlayers = players;
	switch (variant)
	{
	case VARIANT_MEMORY:
		options.strLibrary = VRL_BENCH_SHIM;
		break;
	case VARIANT_NO_MEMORY:
		options.strLibrary = VRL_BENCH_SHIM_NOMEM;
		break;
	default:
		options.strLibrary = VRL_STANDIN_CS;
		options.bStandinAlone = true;
		break;
	}
	return options;
}

// One configuration's figures, per round; sent from the child as bytes.
struct RoundResult
{
	// The struct crosses a pipe as raw bytes, so its members must be plain values and fixed
	// arrays; a std::string or pointer would mean nothing in the parent.
	int bOk;
	char szError[256];
	int iPlayers;
	int iVariant;
	int iReps;
	int iFrames;
	// Medians over the repetitions of the per-round means, corrected for
	// what the watch adds (see WatchBias).
	double flCallNs;      // inside pfnAddToFullPack
	double flTraceNs;     // inside pfnTraceLine
	// The median is taken over each repetition's own difference, so it need not equal flCallNs
	// minus flTraceNs. With calls 10, 20, 30 and traces 1, 15, 2 the differences are 9, 5, 28:
	// this field gets 9, while the medians differ by 18.
	double flPluginNs;    // the two differences: the library's time outside the traces
	double flPluginMinNs;
	double flPluginMaxNs;
	double flRawCallNs;   // uncorrected medians, for the record
	double flRawTraceNs;
	// This and the three counts below are plain means over all rounds, not medians.
	double flTraces;
	double flCalls;
	double flPlayerCalls;
	double flWithheld;
	WatchBias Bias;
	int iFaults;
	char szFault[256];
};

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 3, 5, 9 gives 4.
double Median(std::vector<double> values)
{
	if (values.empty())
		return 0.0;
	std::sort(values.begin(), values.end());
	size_t n = values.size();
	return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Runs one configuration from load to unload in the calling process. bOk is set only at the very
// end, so an early return leaves it 0 with the reason in szError.
void Measure(Variant variant, int players, int reps, int frames, RoundResult* out)
{
	memset(out, 0, sizeof(*out));
	out->iPlayers = players;
	out->iVariant = variant;
	out->iReps = reps;
	out->iFrames = frames;

	// Declared before the match, so it is destroyed after it; the simulator holds a pointer to the
	// watch until Finish.
	CRoundWatch watch;
	CBenchMatch match;
	if (!match.Start(OptionsFor(variant, players), &watch))
	{
		snprintf(out->szError, sizeof(out->szError), "%s", match.GetError().c_str());
		return;
	}
	match.JoinAll();
	for (int f = 0; f < kWarmupFrames; f++)
		match.Frame();

	std::vector<RoundTotals> totals;
	// The match is not restarted between repetitions: the players walk on, so each repetition
	// times the next stretch of the same match.
	for (int r = 0; r < reps; r++)
	{
		watch.Clear();
		for (int f = 0; f < frames; f++)
			match.Frame();
		totals.push_back(watch.Totals());
	}
	// Calibration runs on the same watch, after the totals have been copied out, so its own
	// activity cannot enter them.
	WatchBias bias = CRoundWatch::Calibrate(&watch, kCalibrationCount);
	out->Bias = bias;

	std::vector<double> call, trace, plugin, rawCall, rawTrace;
	double traces = 0, calls = 0, playerCalls = 0, withheld = 0;
	for (const RoundTotals& t : totals)
	{
		double n = (double)t.llCalls;
		double k = (double)t.llTraces;
		// A call's interval also contains the full cost of watching each trace inside it, but a
		// trace's interval contains only the inside part. With 1000 calls, 2000 traces and biases
		// of 20, 50 and 30 ns, a raw 500000 ns of calls becomes 380000 and a raw 200000 ns of
		// traces becomes 140000, leaving 240000 for the library.
		double c = (double)t.llCallNs - n * bias.flCallNs - k * bias.flTraceTotalNs;
		double tr = (double)t.llTraceNs - k * bias.flTraceInsideNs;
		call.push_back(c / frames);
		trace.push_back(tr / frames);
		plugin.push_back((c - tr) / frames);
		rawCall.push_back((double)t.llCallNs / frames);
		rawTrace.push_back((double)t.llTraceNs / frames);
		traces += k;
		calls += n;
		playerCalls += (double)t.llPlayerCalls;
		withheld += (double)t.llWithheld;
	}
	double rounds = (double)reps * frames;
	out->flCallNs = Median(call);
	out->flTraceNs = Median(trace);
	out->flPluginNs = Median(plugin);
	// Dereferencing these iterators needs at least one repetition; main raises reps to 1 for that.
	out->flPluginMinNs = *std::min_element(plugin.begin(), plugin.end());
	out->flPluginMaxNs = *std::max_element(plugin.begin(), plugin.end());
	out->flRawCallNs = Median(rawCall);
	out->flRawTraceNs = Median(rawTrace);
	out->flTraces = traces / rounds;
	out->flCalls = calls / rounds;
	out->flPlayerCalls = playerCalls / rounds;
	out->flWithheld = withheld / rounds;
	out->iFaults = match.Faults();
	snprintf(out->szFault, sizeof(out->szFault), "%s", match.FirstFault().c_str());
	match.Finish();
	out->bOk = 1;
}

// Forks, runs Measure in the child and reads the result back through a pipe. True only when a
// whole result arrived and the child marked it good.
bool MeasureInChild(Variant variant, int players, int reps, int frames, RoundResult* out)
{
	memset(out, 0, sizeof(*out));
	int fds[2];
	if (pipe(fds) != 0)
		return false;
	// Output still buffered at the fork would exist in both processes and could be printed twice.
	fflush(stdout);
	pid_t pid = fork();
	if (pid < 0)
		return false;
	if (pid == 0)
	{
		close(fds[0]);
		RoundResult result;
		Measure(variant, players, reps, frames, &result);
		ssize_t written = write(fds[1], &result, sizeof(result));
		// _exit skips the exit handlers and stdio buffers inherited from the parent.
		_exit(written == (ssize_t)sizeof(result) ? 0 : 1);
	}
	// While the parent holds a write end, read never reports end of file, and a child that died
	// early would leave the loop below waiting forever.
	close(fds[1]);
	size_t got = 0;
	char* bytes = (char*)out;
	// A read may return only part of the struct, so the loop collects until it is full; end of
	// file or an error stops it short.
	while (got < sizeof(*out))
	{
		ssize_t n = read(fds[0], bytes + got, sizeof(*out) - got);
		if (n <= 0)
			break;
		got += (size_t)n;
	}
	close(fds[0]);
	int status = 0;
	// Reaped only after reading, so a child still writing is never waited for with nobody emptying
	// the pipe.
	waitpid(pid, &status, 0);
	if (got != sizeof(*out))
	{
		// A partial read may have left anything in these fields, so both are overwritten. The
		// number is the raw wait status: on Linux exit code 1 shows as 256.
		snprintf(out->szError, sizeof(out->szError), "the measuring process ended without a result (status %d)", status);
		out->bOk = 0;
	}
	return out->bOk != 0;
}

// atoi stops at the comma, and text that is no number counts as 0. Counts outside 2 to 32 are
// dropped, so "8,40,16" gives 8 and 16, and the list can come back empty.
std::vector<int> ParsePlayers(const char* text)
{
	std::vector<int> players;
	for (const char* p = text; *p;)
	{
		int n = atoi(p);
		if (n >= 2 && n <= BENCH_MAX_CLIENTS)
			players.push_back(n);
		const char* comma = strchr(p, ',');
		if (!comma)
			break;
		p = comma + 1;
	}
	return players;
}

// Runs in this process and without a watch, so the profile holds no timing hooks.
int RunCallgrind(const char* variantName, int players, int warmup, int frames)
{
	Variant variant = strcmp(variantName, "nomemory") == 0 ? VARIANT_NO_MEMORY : VARIANT_MEMORY;
	CBenchMatch match;
	if (!match.Start(OptionsFor(variant, players), nullptr))
	{
		fprintf(stderr, "bench_gs_round: %s\n", match.GetError().c_str());
		return 1;
	}
	match.JoinAll();
	for (int f = 0; f < warmup; f++)
		match.Frame();
	// The simulator's trace count runs on from the start, so the warm-up's share is subtracted
	// afterwards.
	long long before = match.m_Sim.World().m_llTraces;
	// Drops the cost of loading, joining and warming up; the dump below comes before Finish, so
	// unloading stays out as well.
	CALLGRIND_ZERO_STATS;
	for (int f = 0; f < frames; f++)
		match.Frame();
	CALLGRIND_DUMP_STATS_AT("update rounds");
	long long traces = match.m_Sim.World().m_llTraces - before;
	int faults = match.Faults();
	match.Finish();
	printf("callgrind %s players %d frames %d traces %lld faults %d\n", variantName, players, frames, traces, faults);
	return faults ? 1 : 0;
}

// One configuration's digest, printed by a process of its own.
bool PrintDigest(Variant variant, int players, int frames)
{
	// The child flushes stdout itself, so a table header still buffered here would appear again
	// with every row.
	fflush(stdout);
	pid_t pid = fork();
	if (pid < 0)
		return false;
	if (pid == 0)
	{
		CBenchMatch match;
		// Must come before Start so that the hash covers the match from its beginning.
		match.m_Sim.StartDigest();
		if (!match.Start(OptionsFor(variant, players), nullptr))
		{
			fprintf(stderr, "bench_gs_round: %s\n", match.GetError().c_str());
			_exit(1);
		}
		match.JoinAll();
		for (int f = 0; f < kWarmupFrames + frames; f++)
			match.Frame();
		int faults = match.Faults();
		const CSimDigest& digest = match.m_Sim.Digest();
		char hash[32];
		digest.Format(hash, sizeof(hash));
		printf("%-7d %-10s %6d %18s %10lld %10lld\n", players, kVariantNames[variant], kWarmupFrames + frames, hash,
			digest.Traces(), digest.Answers());
		match.Finish();
		// _exit does not flush stdio; without this the row would be lost whenever stdout is
		// buffered.
		fflush(stdout);
		_exit(faults ? 1 : 0);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	// A child killed by a signal fails here too, not just one with a nonzero exit code.
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A failed configuration does not stop the others. Each child is waited for before the next
// starts, so the rows keep their order.
int RunDigests(const std::vector<int>& playerCounts, int frames)
{
	printf("%-7s %-10s %6s %18s %10s %10s\n", "players", "variant", "frames", "digest", "traces", "answers");
	bool ok = true;
	for (int players : playerCounts)
		for (int v = VARIANT_MEMORY; v <= VARIANT_NO_MEMORY; v++)
			if (!PrintDigest((Variant)v, players, frames))
			{
				fprintf(stderr, "bench_gs_round: the digest of %d players, %s failed\n", players, kVariantNames[v]);
				ok = false;
			}
	return ok ? 0 : 1;
}

void PrintRounds(const std::vector<RoundResult>& results, const std::vector<int>& playerCounts)
{
	printf("Client-update rounds of vorlin_gs in the simulator (32-bit), per round;\n");
	printf("median of %d repetitions of %d frames (1 ms frames) after %d warm-up frames.\n",
		results.empty() ? 0 : results[0].iReps, results.empty() ? 0 : results[0].iFrames, kWarmupFrames);
	printf("plugin = time inside the library's pfnAddToFullPack minus time inside pfnTraceLine;\n");
	printf("game = the stand-in's own pfnAddToFullPack for every entity let through (timed alone).\n\n");
	printf("%-7s %-10s %6s %8s %8s %7s %9s %9s %9s %8s %9s %8s %9s\n", "players", "variant", "pairs", "withheld",
		"traces", "of 17p", "AFP us", "trace us", "plugin us", "of 1ms", "game us", "net us", "net 1ms");
	for (int players : playerCounts)
	{
		const RoundResult* alone = 0;
		for (const RoundResult& r : results)
			if (r.iPlayers == players && r.iVariant == VARIANT_GAME_ALONE && r.bOk)
				alone = &r;
		// Stays 0 when the game-alone run failed; the game column then shows 0 and net equals
		// plugin.
		double gamePerCall = alone && alone->flCalls > 0 ? alone->flCallNs / alone->flCalls : 0.0;
		for (const RoundResult& r : results)
		{
			if (r.iPlayers != players || r.iVariant == VARIANT_GAME_ALONE)
				continue;
			if (!r.bOk)
			{
				printf("%-7d %-10s failed: %s\n", players, kVariantNames[r.iVariant], r.szError);
				continue;
			}
			// Ordered pairs, since each player is judged for every other one: 32 players make 992
			// pairs and a bound of 16864 traces.
			double pairs = (double)players * (players - 1);
			double bound = 17.0 * pairs;
			// The plugin time includes the game's packing of entities let through. With 1000
			// calls, 400 withheld and 50 ns per call, 30000 ns are charged to the game and taken
			// off for net.
			double game = gamePerCall * (r.flCalls - r.flWithheld);
			double net = r.flPluginNs - game;
			// The percentages of 1 ms set the time against one server frame: 25000 ns is 2.5%.
			printf("%-7d %-10s %6.0f %7.1f%% %8.0f %6.2f%% %9.1f %9.1f %9.2f %7.2f%% %9.2f %8.2f %8.2f%%\n", players,
				kVariantNames[r.iVariant], pairs, r.flPlayerCalls > 0 ? 100.0 * r.flWithheld / r.flPlayerCalls : 0.0,
				r.flTraces, 100.0 * r.flTraces / bound, r.flCallNs / 1000.0, r.flTraceNs / 1000.0,
				r.flPluginNs / 1000.0, r.flPluginNs / 1.0e6 * 100.0, game / 1000.0, net / 1000.0, net / 1.0e6 * 100.0);
		}
	}
	printf("\nspread of plugin us over the repetitions (min..max):\n");
	for (const RoundResult& r : results)
		if (r.bOk && r.iVariant != VARIANT_GAME_ALONE)
			printf("  %2d players, %-10s %9.2f .. %9.2f\n", r.iPlayers, kVariantNames[r.iVariant],
				r.flPluginMinNs / 1000.0, r.flPluginMaxNs / 1000.0);

	printf("\nPair memory off against on (no memory / memory), same match:\n");
	printf("%-7s %14s %14s %16s\n", "players", "traces", "plugin us", "traces us");
	for (int players : playerCounts)
	{
		const RoundResult* on = 0;
		const RoundResult* off = 0;
		for (const RoundResult& r : results)
		{
			if (r.iPlayers != players || !r.bOk)
				continue;
			if (r.iVariant == VARIANT_MEMORY)
				on = &r;
			if (r.iVariant == VARIANT_NO_MEMORY)
				off = &r;
		}
		// Both variants must have succeeded, and the divisors must be positive: taking off the
		// bias can push a small time to zero or below.
		if (!on || !off || on->flTraces <= 0 || on->flPluginNs <= 0 || on->flTraceNs <= 0)
			continue;
		// Above 1 means the memory saves work: 3000 traces without it against 1000 with it prints
		// 3.00x.
		printf("%-7d %13.2fx %13.2fx %15.2fx\n", players, off->flTraces / on->flTraces,
			off->flPluginNs / on->flPluginNs, off->flTraceNs / on->flTraceNs);
	}

	// Each child calibrated and applied its own bias; only the first result's is printed, as a
	// sample.
	printf("\nWhat the watch adds and was taken off (ns): per call %.1f, per trace %.1f outside and %.1f inside the trace's own interval.\n",
		results.empty() ? 0.0 : results[0].Bias.flCallNs,
		results.empty() ? 0.0 : results[0].Bias.flTraceTotalNs - results[0].Bias.flTraceInsideNs,
		results.empty() ? 0.0 : results[0].Bias.flTraceInsideNs);
	printf("Uncorrected medians (us): ");
	for (const RoundResult& r : results)
		if (r.bOk)
			printf("[%d %s: AFP %.1f, traces %.1f] ", r.iPlayers, kVariantNames[r.iVariant], r.flRawCallNs / 1000.0,
				r.flRawTraceNs / 1000.0);
	printf("\n");
	for (const RoundResult& r : results)
		if (r.bOk && r.iFaults)
			printf("engine faults in %d players %s: %d, first: %s\n", r.iPlayers, kVariantNames[r.iVariant], r.iFaults,
				r.szFault);
}
} // namespace

int main(int argc, char** argv)
{
	// With an odd count the median is one of the measured repetitions rather than an average of
	// two.
	int reps = 11;
	int frames = 60;
	int warmup = kWarmupFrames;
	std::vector<int> playerCounts = { 8, 16, 32 };
	bool digests = false;
	for (int i = 1; i < argc; i++)
	{
		// This mode consumes the rest of the command line and returns, with its own default of 12
		// frames. The remaining options are read in pairs; a pair with an unknown name is skipped.
		if (strcmp(argv[i], "--callgrind") == 0 && i + 2 < argc)
		{
			const char* variant = argv[i + 1];
			int players = atoi(argv[i + 2]);
			int cgFrames = 12;
			for (int j = i + 3; j + 1 < argc; j += 2)
			{
				if (strcmp(argv[j], "--warmup") == 0)
					warmup = atoi(argv[j + 1]);
				else if (strcmp(argv[j], "--frames") == 0)
					cgFrames = atoi(argv[j + 1]);
			}
			return RunCallgrind(variant, players, warmup, cgFrames < 1 ? 1 : cgFrames);
		}
		if (strcmp(argv[i], "--digest") == 0)
			digests = true;
		else if (strcmp(argv[i], "--reps") == 0 && i + 1 < argc)
			reps = atoi(argv[++i]);
		else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
			frames = atoi(argv[++i]);
		else if (strcmp(argv[i], "--players") == 0 && i + 1 < argc)
			playerCounts = ParsePlayers(argv[++i]);
		else
		{
			fprintf(stderr, "usage: bench_gs_round [--reps R] [--frames F] [--players 8,16,32]\n"
							"       bench_gs_round --callgrind memory|nomemory N [--warmup W] [--frames F]\n"
							"       bench_gs_round --digest [--frames F] [--players 8,16,32]\n");
			return 2;
		}
	}
	// Measure divides by both counts and needs a nonempty list of repetitions, so neither may
	// reach it below 1.
	if (reps < 1)
		reps = 1;
	if (frames < 1)
		frames = 1;
	if (digests)
		return RunDigests(playerCounts, frames);

	std::vector<RoundResult> results;
	bool ok = true;
	for (int players : playerCounts)
	{
		for (int v = 0; v < VARIANT_COUNT; v++)
		{
			RoundResult result;
			if (!MeasureInChild((Variant)v, players, reps, frames, &result))
			{
				fprintf(stderr, "bench_gs_round: %d players, %s: %s\n", players, kVariantNames[v], result.szError);
				ok = false;
			}
			// Failed results are kept as well, so the table can show a failed row with its
			// message.
			results.push_back(result);
		}
	}
	PrintRounds(results, playerCounts);
	// Engine faults make the exit code 1 even when every measurement finished and was printed.
	for (const RoundResult& r : results)
		if (r.iFaults)
			ok = false;
	return ok ? 0 : 1;
}
