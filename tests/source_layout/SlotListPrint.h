#ifndef VRL_TEST_SLOTLISTPRINT_H
#define VRL_TEST_SLOTLISTPRINT_H

// Prints "<class>::<SDK name> <slot>" for each entry of SdkSlotList.h,
// taking the member named by the side that includes it. Plain C++98, as
// the SDK's side is built.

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

#endif
