// The slots of the project's SdkSlotList.h as the Source SDK's own headers
// put them (built with the SDK, never linked into anything of ours).

#include <eiface.h>
#include <filesystem.h>
#include <icvar.h>
#include <tier0/icommandline.h>
#include <tier0/memalloc.h>
#include <vstdlib/IKeyValuesSystem.h>

#include "SlotListPrint.h"

int main()
{
#define VRL_SDK_SLOT(cls, ours, sdk) VRL_PRINT_SLOT(cls, sdk, sdk)
#include "SdkSlotList.h"
#undef VRL_SDK_SLOT
	return 0;
}
