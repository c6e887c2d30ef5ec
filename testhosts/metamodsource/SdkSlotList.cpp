// The slots of the project's SdkSlotList.h as the Source SDK's own headers
// put them (built with the SDK, never linked into anything of ours).

#include <eiface.h>
#include <engine/ivmodelinfo.h>
#include <filesystem.h>
#include <icvar.h>
#include <tier0/icommandline.h>
#include <tier0/memalloc.h>
#include <vstdlib/IKeyValuesSystem.h>

#include "SlotListPrint.h"

int main()
{
#define VRL_SDK_SLOT(cls, ours, sdk) VRL_PRINT_SLOT(cls, sdk, sdk)
#define VRL_SDK_OVERLOADED_THERE(cls, ours, sdk, label, ret, params) VRL_PRINT_OVERLOAD(cls, sdk, label, ret, params)
#include "SdkSlotList.h"
#undef VRL_SDK_OVERLOADED_THERE
#undef VRL_SDK_SLOT
	return 0;
}
