// Figure e: allocations after Init. malloc, calloc, realloc and free are
// replaced for the whole process (this program exports them, so the shim's
// imports bind here) and forwarded to the C library. A call is the shim's
// when, walking its stack outwards from the caller and passing over the C
// library and the runtime libraries, the first code met is the shim's: so
// an allocation the C library makes for the shim counts, while one that the
// engine (the simulator) or the game (the stand-in) makes while the shim
// calls them does not.
//
//   bench_gs_allocs [--frames N]

#include "BenchMatch.h"

#include <execinfo.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* ptr, size_t size);
extern "C" void __libc_free(void* ptr);

namespace
{
enum Kind
{
	KIND_MALLOC,
	KIND_CALLOC,
	KIND_REALLOC,
	KIND_FREE,
	KIND_FREE_NULL, // free(0): neither takes nor gives back memory
	KIND_COUNT
};

enum Owner
{
	OWNER_OTHER,
	OWNER_SHIM,
	OWNER_RUNTIME, // C library, loader, C++ and gcc runtimes: passed over
};

enum Phase
{
	PHASE_FIRST_FRAME,
	PHASE_JOIN,
	PHASE_MATCH,
	PHASE_COUNT
};

const char* const kKindNames[KIND_COUNT] = { "malloc", "calloc", "realloc", "free", "free(0)" };
const char* const kPhaseNames[PHASE_COUNT] = { "first frame", "clients join", "match" };

struct Range
{
	uintptr_t uLow;
	uintptr_t uHigh;
	Owner eOwner;
};

struct Event
{
	Phase ePhase;
	Kind eKind;
	size_t uSize;
	uintptr_t uShimOffset; // of the shim's frame, from the shim's load address
};

enum
{
	MAX_RANGES = 128,
	MAX_EVENTS = 16,
	MAX_FRAMES = 48,
};

bool g_bCounting;
Phase g_ePhase;
__thread bool t_bInside;
long long g_llCounts[PHASE_COUNT][2][KIND_COUNT]; // [phase][shim?][kind]
long long g_llUnwound, g_llFallback;
Range g_Ranges[MAX_RANGES];
int g_iRanges;
uintptr_t g_uShimBase;
Event g_Events[MAX_EVENTS];
int g_iEvents;

Owner OwnerOfName(const char* name)
{
	if (strstr(name, "vorlin_gs"))
		return OWNER_SHIM;
	static const char* const runtime[] = { "libc.so", "ld-linux", "libgcc_s", "libstdc++", "libm.so", "linux-gate",
		"linux-vdso" };
	for (const char* r : runtime)
		if (strstr(name, r))
			return OWNER_RUNTIME;
	return OWNER_OTHER;
}

int AddRanges(struct dl_phdr_info* info, size_t, void*)
{
	const char* name = info->dlpi_name ? info->dlpi_name : "";
	Owner owner = OwnerOfName(name);
	if (owner == OWNER_SHIM)
		g_uShimBase = info->dlpi_addr;
	for (int i = 0; i < info->dlpi_phnum && g_iRanges < MAX_RANGES; i++)
	{
		const ElfW(Phdr)& ph = info->dlpi_phdr[i];
		if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X))
			continue;
		Range& r = g_Ranges[g_iRanges++];
		r.uLow = info->dlpi_addr + ph.p_vaddr;
		r.uHigh = r.uLow + ph.p_memsz;
		r.eOwner = owner;
	}
	return 0;
}

Owner OwnerOf(uintptr_t address)
{
	for (int i = 0; i < g_iRanges; i++)
		if (address >= g_Ranges[i].uLow && address < g_Ranges[i].uHigh)
			return g_Ranges[i].eOwner;
	return OWNER_OTHER;
}

__attribute__((noinline)) void Note(Kind kind, size_t size, void* caller)
{
	if (!g_bCounting || t_bInside)
		return;
	t_bInside = true;
	void* frames[MAX_FRAMES];
	int count = backtrace(frames, MAX_FRAMES);
	int start = -1;
	for (int i = 0; i < count; i++)
		if (frames[i] == caller)
		{
			start = i;
			break;
		}
	Owner owner = OWNER_OTHER;
	uintptr_t shimFrame = 0;
	if (start < 0)
	{
		// No unwinding: the direct caller decides.
		g_llFallback++;
		owner = OwnerOf((uintptr_t)caller);
		if (owner == OWNER_SHIM)
			shimFrame = (uintptr_t)caller;
	}
	else
	{
		g_llUnwound++;
		for (int i = start; i < count; i++)
		{
			Owner o = OwnerOf((uintptr_t)frames[i]);
			if (o == OWNER_RUNTIME)
				continue;
			owner = o;
			if (o == OWNER_SHIM)
				shimFrame = (uintptr_t)frames[i];
			break;
		}
	}
	bool shim = owner == OWNER_SHIM;
	g_llCounts[g_ePhase][shim ? 1 : 0][kind]++;
	if (shim && g_iEvents < MAX_EVENTS)
		g_Events[g_iEvents++] = { g_ePhase, kind, size, shimFrame - g_uShimBase };
	t_bInside = false;
}
} // namespace

extern "C" void* malloc(size_t size)
{
	void* p = __libc_malloc(size);
	Note(KIND_MALLOC, size, __builtin_return_address(0));
	return p;
}

extern "C" void* calloc(size_t count, size_t size)
{
	void* p = __libc_calloc(count, size);
	Note(KIND_CALLOC, count * size, __builtin_return_address(0));
	return p;
}

extern "C" void* realloc(void* ptr, size_t size)
{
	void* p = __libc_realloc(ptr, size);
	Note(KIND_REALLOC, size, __builtin_return_address(0));
	return p;
}

extern "C" void free(void* ptr)
{
	Note(ptr ? KIND_FREE : KIND_FREE_NULL, 0, __builtin_return_address(0));
	__libc_free(ptr);
}

int main(int argc, char** argv)
{
	int frames = 6000;
	for (int i = 1; i < argc; i++)
	{
		if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
			frames = atoi(argv[++i]);
		else
		{
			fprintf(stderr, "usage: bench_gs_allocs [--frames N]\n");
			return 2;
		}
	}

	// The unwinder loads its library at the first call: before counting.
	void* warm[4];
	backtrace(warm, 4);

	BenchMatchOptions options;
	options.strLibrary = VRL_BENCH_SHIM;
	options.iPlayers = 30;
	options.iBots = 2;
	options.bEverything = true;
	CBenchMatch match;
	if (!match.Start(options, nullptr))
	{
		fprintf(stderr, "bench_gs_allocs: %s\n", match.GetError().c_str());
		return 1;
	}
	dl_iterate_phdr(AddRanges, nullptr);
	if (!g_uShimBase)
	{
		fprintf(stderr, "bench_gs_allocs: the shim is not among the loaded objects\n");
		return 1;
	}

	// Init ran at the map start; everything from here on is after it.
	g_bCounting = true;
	g_ePhase = PHASE_FIRST_FRAME;
	match.Frame();
	g_ePhase = PHASE_JOIN;
	match.JoinAll();
	match.Frame();
	g_ePhase = PHASE_MATCH;
	for (int f = 0; f < frames; f++)
		match.Frame();
	g_bCounting = false;
	int faults = match.Faults();
	std::string fault = match.FirstFault();
	BenchActivity activity = match.Activity();
	const char* rcon = match.m_Sim.GetCvar("rcon_password");
	std::string rconAtEnd = rcon ? rcon : "";
	match.Finish();

	printf("Allocations after Init: vorlin_gs in the simulator, 30 human clients and 2 bots,\n");
	printf("anti-wallhack, anti-noflash, cvar check and rcon lock on; %d frames of 1 ms with flashes,\n", frames);
	printf("deaths, a spectator, rcon changes, console and client commands, a cvar registered and\n");
	printf("removed, reconnections, and forbidden answers (announced; kicked from frame 4000).\n\n");
	printf("calls made by the shim (directly or through the C library):\n");
	printf("%-14s %9s %9s %9s %9s %9s   %s\n", "phase", "malloc", "calloc", "realloc", "free", "free(0)",
		"engine and game, for scale");
	long long shimTotal = 0;
	long long shimAfterFirst = 0;
	long long shimNullFrees = 0;
	for (int p = 0; p < PHASE_COUNT; p++)
	{
		long long other = 0;
		for (int k = 0; k < KIND_COUNT; k++)
		{
			if (k == KIND_FREE_NULL)
				shimNullFrees += g_llCounts[p][1][k];
			else
			{
				shimTotal += g_llCounts[p][1][k];
				if (p != PHASE_FIRST_FRAME)
					shimAfterFirst += g_llCounts[p][1][k];
			}
			other += g_llCounts[p][0][k];
		}
		printf("%-14s %9lld %9lld %9lld %9lld %9lld   %lld\n", kPhaseNames[p], g_llCounts[p][1][KIND_MALLOC],
			g_llCounts[p][1][KIND_CALLOC], g_llCounts[p][1][KIND_REALLOC], g_llCounts[p][1][KIND_FREE],
			g_llCounts[p][1][KIND_FREE_NULL], other);
	}
	printf("\nshim allocations and frees after Init: %lld (after the first frame: %lld); free(0) calls: %lld\n",
		shimTotal, shimAfterFirst, shimNullFrees);
	for (int i = 0; i < g_iEvents; i++)
		printf("  %s: %s (%zu bytes) from vorlin_gs.so+0x%lx\n", kPhaseNames[g_Events[i].ePhase],
			kKindNames[g_Events[i].eKind], g_Events[i].uSize, (unsigned long)g_Events[i].uShimOffset);
	printf("calls attributed by their stack: %lld, by their direct caller only: %lld\n", g_llUnwound, g_llFallback);
	printf("\nwhat the library did meanwhile: %lld cvar queries, %lld answers, %lld chat lines, %lld screen fades,\n"
		   "%lld kicks, %lld console commands run, %lld player entities withheld; rcon_password at the end: \"%s\"\n",
		activity.llCvarQueries, activity.llCvarAnswers, activity.llChatLines, activity.llScreenFades, activity.llKicks,
		activity.llCommands, activity.llWithheld, rconAtEnd.c_str());
	if (faults)
		printf("engine faults: %d, first: %s\n", faults, fault.c_str());
	return faults ? 1 : 0;
}
