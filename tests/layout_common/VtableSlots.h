#ifndef VRL_TEST_SLOTOF_H
#define VRL_TEST_SLOTOF_H

// The vtable slot of a virtual member function, read from the member
// pointer as GCC's Itanium ABI stores it (1 + the slot's byte offset);
// -1 for a function that is not virtual.

#include <stdint.h>
#include <string.h>

template <typename Pmf>
int SlotOf(Pmf pmf)
{
	struct Rep
	{
		uintptr_t uPtr;
		intptr_t iAdj;
	} rep;
	static_assert(sizeof(Pmf) == sizeof(Rep), "Itanium member pointer");
	memcpy(&rep, &pmf, sizeof(rep));
	if (!(rep.uPtr & 1))
		return -1;
	return static_cast<int>((rep.uPtr - 1) / sizeof(void*));
}

#endif
