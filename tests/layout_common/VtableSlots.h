#ifndef VRL_TEST_VTABLESLOTS_H
#define VRL_TEST_VTABLESLOTS_H

// What the layout tests read vtable slots with: a member function's slot,
// and tables of slots checked so that a failure names the method.

#include <gtest/gtest.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// The vtable slot of a virtual member function, read from the member
// pointer as GCC's Itanium ABI stores it (1 + the slot's byte offset);
// -1 for a function that is not virtual.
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

struct Slot
{
	const char* pszName;
	int iSlot;
	int iExpected;
};
#define SLOT(cls, method, expected) { #cls "::" #method, SlotOf(&cls::method), expected }

inline void ExpectSlots(const Slot* slots, size_t count)
{
	for (size_t i = 0; i < count; i++)
		EXPECT_EQ(slots[i].iSlot, slots[i].iExpected) << slots[i].pszName;
}

template <size_t N>
void ExpectSlots(const Slot (&slots)[N])
{
	ExpectSlots(slots, N);
}

#endif
