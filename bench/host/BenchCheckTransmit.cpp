// Figure a, time: one CVorlin::CheckTransmit per kind of pair, on the host
// build against the test binding. The world traces a call makes are timed
// alone as well, so that the table at the end can show the plugin's own
// time per call: time per call minus the time of its world traces.

#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <unistd.h>

#include <map>
#include <string>

namespace
{
CBenchPairs* g_pPairs;

void BM_CheckTransmit(benchmark::State& state, BenchPairKind kind)
{
	long long before = g_pPairs->Traces();
	for (auto _ : state)
		benchmark::DoNotOptimize(g_pPairs->Call(kind));
	state.counters["traces/op"] = benchmark::Counter(
		(double)(g_pPairs->Traces() - before), benchmark::Counter::kAvgIterations);
}

void BM_WorldTraces(benchmark::State& state, BenchPairKind kind)
{
	for (auto _ : state)
	{
		g_pPairs->TraceSegments(kind);
		benchmark::ClobberMemory();
	}
}

// The console output as usual, and the medians (or the single runs) kept
// for the summary.
class CSummaryReporter : public benchmark::ConsoleReporter
{
public:
	CSummaryReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

	std::map<std::string, double> m_Time;
	std::map<std::string, double> m_Traces;

	void ReportRuns(const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for (const Run& run : runs)
		{
			bool aggregate = run.run_type == Run::RT_Aggregate;
			if (aggregate && run.aggregate_name != "median")
				continue;
			if (!aggregate && m_Time.count(run.run_name.str()) && run.repetitions > 1)
				continue; // the median comes later
			m_Time[run.run_name.str()] = run.GetAdjustedRealTime();
			auto it = run.counters.find("traces/op");
			if (it != run.counters.end())
				m_Traces[run.run_name.str()] = it->second.value;
		}
	}
};
} // namespace

int main(int argc, char** argv)
{
	CBenchPairs pairs;
	g_pPairs = &pairs;
	if (!pairs.Check())
		return 1;

	for (int kind = 0; kind < PAIR_KIND_COUNT; kind++)
	{
		std::string name = std::string("CheckTransmit/") + pairs.Pair((BenchPairKind)kind).pszName;
		benchmark::RegisterBenchmark(name.c_str(), BM_CheckTransmit, (BenchPairKind)kind);
		if (pairs.Pair((BenchPairKind)kind).iSegments)
		{
			name = std::string("WorldTraces/") + pairs.Pair((BenchPairKind)kind).pszName;
			benchmark::RegisterBenchmark(name.c_str(), BM_WorldTraces, (BenchPairKind)kind);
		}
	}

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	CSummaryReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();

	printf("\nCheckTransmit per kind of pair (host, test binding), ns per call:\n");
	printf("%-20s %10s %10s %12s %12s\n", "pair", "call", "traces", "world traces", "plugin");
	for (int kind = 0; kind < PAIR_KIND_COUNT; kind++)
	{
		const BenchPair& pair = pairs.Pair((BenchPairKind)kind);
		std::string call = std::string("CheckTransmit/") + pair.pszName;
		std::string world = std::string("WorldTraces/") + pair.pszName;
		if (!reporter.m_Time.count(call))
			continue;
		double callNs = reporter.m_Time[call];
		double traceNs = reporter.m_Time.count(world) ? reporter.m_Time[world] : 0.0;
		printf("%-20s %10.2f %10.2f %12.2f %12.2f\n", pair.pszName, callNs, reporter.m_Traces[call], traceNs,
			callNs - traceNs);
	}
	return 0;
}
