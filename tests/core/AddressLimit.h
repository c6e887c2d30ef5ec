#ifndef VRL_ADDRESSLIMIT_H
#define VRL_ADDRESSLIMIT_H

#include <stddef.h>

#if defined(__linux__)
// Leaves this process only headroom bytes of address space beyond what it
// uses now, so that a large allocation fails; meant for a forked child.
// False when the limit cannot be set.
bool LimitAddressSpace(size_t headroom);
#endif

#endif
