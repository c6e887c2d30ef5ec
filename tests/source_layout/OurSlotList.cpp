// The slots of SdkSlotList.h as our platform layer puts them.

#include "CommandLine.h"
#include "Dbg.h"
#include "KeyValuesSystem.h"
#include "MemAlloc.h"
#include "SlotListPrint.h"
#include "SrcSimFileSystem.h"
#include "source_api.h"
#include "src_filesystem.h"

// The engine's model information is the simulator's alone.
typedef CSrcSimModelInfo IVModelInfo;

int main()
{
#define VRL_SDK_SLOT(cls, ours, sdk) VRL_PRINT_SLOT(cls, ours, sdk)
#define VRL_SDK_OVERLOADED_THERE(cls, ours, sdk, label, ret, params) VRL_PRINT_SLOT(cls, ours, label)
#include "SdkSlotList.h"
#undef VRL_SDK_OVERLOADED_THERE
#undef VRL_SDK_SLOT
	return 0;
}
