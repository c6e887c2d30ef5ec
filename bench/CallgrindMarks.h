#ifndef VRL_CALLGRINDMARKS_H
#define VRL_CALLGRINDMARKS_H

// Callgrind's client requests where valgrind's header is installed; without
// it the marks do nothing and the drivers still run (natively they are a
// few instructions each anyway).

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VRL_BENCH_HAVE_CALLGRIND 1
#endif
#endif

#ifndef VRL_BENCH_HAVE_CALLGRIND
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(text)
#define RUNNING_ON_VALGRIND 0
#endif

#endif
