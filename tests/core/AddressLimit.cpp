/*
 * Caps the process's address space at its present size plus some headroom, taking that size in
 * pages from the first number in /proc/self/statm.
 */
#include "AddressLimit.h"

#if defined(__linux__)
#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

// Address space in use by this process, in bytes.
static size_t AddressSpaceInUse()
{
	FILE* f = fopen("/proc/self/statm", "r");
	unsigned long pages = 0;
	if (f)
	{
		if (fscanf(f, "%lu", &pages) != 1)
			pages = 0;
		fclose(f);
	}
	return (size_t)pages * (size_t)sysconf(_SC_PAGESIZE);
}

bool LimitAddressSpace(size_t headroom)
{
	struct rlimit limit;
	// Lowering the hard limit too keeps an unprivileged process from raising the soft one again.
	limit.rlim_cur = limit.rlim_max = AddressSpaceInUse() + headroom;
	return setrlimit(RLIMIT_AS, &limit) == 0;
}
#endif
