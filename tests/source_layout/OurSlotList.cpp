// The slots of SdkSlotList.h as our platform layer puts them.

#include "CommandLine.h"
#include "KeyValuesSystem.h"
#include "MemAlloc.h"
#include "SlotListPrint.h"
#include "source_api.h"
#include "src_filesystem.h"

int main()
{
#define VRL_SDK_SLOT(cls, ours, sdk) VRL_PRINT_SLOT(cls, ours, sdk)
#include "SdkSlotList.h"
#undef VRL_SDK_SLOT
	return 0;
}
