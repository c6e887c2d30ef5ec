#ifndef VRL_TEST_SLOTLISTPRINT_H
#define VRL_TEST_SLOTLISTPRINT_H

// Prints "<class>::<SDK name> <slot>" for each entry of SdkSlotList.h,
// taking the member named by the side that includes it; an overload is
// picked by its signature and printed under its label. Also the offset of
// a second base, and named numbers and texts. Plain C++98, as the SDK's
// side is built.

#include <stdio.h>
#include <string.h>

template <typename Pmf>
int VrlPrintSlotOf(Pmf pmf)
{
	struct Rep
	{
		unsigned long uPtr;
		long iAdj;
	} rep;
	memcpy(&rep, &pmf, sizeof(rep));
	return (rep.uPtr & 1) ? static_cast<int>((rep.uPtr - 1) / sizeof(void*)) : -1;
}

#define VRL_PRINT_SLOT(cls, member, sdkName) printf("%s::%s %d\n", #cls, #sdkName, VrlPrintSlotOf(&cls::member));
#define VRL_PRINT_OVERLOAD(cls, member, label, ret, params) \
	printf("%s::%s %d\n", #cls, #label, VrlPrintSlotOf(static_cast<ret (cls::*) params>(&cls::member)));
#define VRL_PRINT_BASE(cls, base) \
	printf("%s:%s %d\n", #cls, #base, \
		static_cast<int>(reinterpret_cast<char*>(static_cast<base*>(reinterpret_cast<cls*>(0x1000))) - \
			reinterpret_cast<char*>(0x1000)));
#define VRL_PRINT_VALUE(name, value) printf("%s %ld\n", name, static_cast<long>(value));
#define VRL_PRINT_TEXT(name, text) printf("%s \"%s\"\n", name, text);

// The entries of SdkSlotList.h that both sides spell alike; each side
// defines VRL_SDK_SLOT and VRL_SDK_OVERLOADED_THERE itself.
#define VRL_SDK_OVERLOAD(cls, member, label, ret, params) VRL_PRINT_OVERLOAD(cls, member, label, ret, params)
#define VRL_SDK_BASE(cls, base) VRL_PRINT_BASE(cls, base)
#define VRL_SDK_VALUE(name) VRL_PRINT_VALUE(#name, name)
#define VRL_SDK_TEXT(name) VRL_PRINT_TEXT(#name, name)

#endif
