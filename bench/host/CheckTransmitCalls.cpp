// Figure a, instructions: the same pairs as the timed benchmark, each kind
// called a fixed number of times between two callgrind marks. Under
//   valgrind --tool=callgrind ./bench_checktransmit_calls
// every kind ends in its own dump; tools/run-bench.sh reads from each the
// inclusive cost of CVorlin::CheckTransmit and of CSimWorld::TraceLine.

#include "BenchPairs.h"
#include "CallgrindMarks.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
	int calls = argc > 1 ? atoi(argv[1]) : 10000;
	if (calls < 1)
		calls = 1;
	CBenchPairs pairs;
	if (!pairs.Check())
		return 1;
	for (int kind = 0; kind < PAIR_KIND_COUNT; kind++)
	{
		// Warm: lazy binding and first touches stay out of the dump.
		for (int i = 0; i < 100; i++)
			pairs.Call((BenchPairKind)kind);
		long long before = pairs.Traces();
		CALLGRIND_ZERO_STATS;
		for (int i = 0; i < calls; i++)
			pairs.Call((BenchPairKind)kind);
		CALLGRIND_DUMP_STATS_AT(pairs.Pair((BenchPairKind)kind).pszName);
		printf("pair %d \"%s\": %d calls, %lld world traces\n", kind, pairs.Pair((BenchPairKind)kind).pszName, calls,
			pairs.Traces() - before);
	}
	return 0;
}
