// swds.dll of the simulator: the engine table's entries in a module of the
// dedicated Windows engine's name. Each entry is one indirect jump through
// the program's function of its position, so the arguments, the calling
// convention and variable argument lists reach that function unchanged.

#define VRL_SIM_ENGINE_MODULE_BUILD
#include "SimEngineModule.h"

#define SWDS_ENTRY_COUNT 157
#define SWDS_ENTRY_STRIDE 8 // a 6-byte jump, each entry aligned to 8 bytes
static_assert(SWDS_ENTRY_COUNT == GS_ENGINE_FUNCS_COUNT, "one entry per table position");

// Where each entry jumps to; the first entry, the others at the stride.
extern "C" void* g_SwdsTargets[SWDS_ENTRY_COUNT];
extern "C" char SwdsFirstEntry[];

void* g_SwdsTargets[SWDS_ENTRY_COUNT];

#define SWDS_STR2(x) #x
#define SWDS_STR(x) SWDS_STR2(x)

__asm__(
	".text\n"
	".balign 16\n"
	".globl _SwdsFirstEntry\n"
	"_SwdsFirstEntry:\n"
	".set swds_entry, 0\n"
	".rept " SWDS_STR(SWDS_ENTRY_COUNT) "\n"
	"	.balign " SWDS_STR(SWDS_ENTRY_STRIDE) "\n"
	"	jmp *_g_SwdsTargets + 4 * swds_entry\n"
	"	.set swds_entry, swds_entry + 1\n"
	".endr\n");

extern "C" __declspec(dllexport) unsigned char SimEngineData[SIM_ENGINE_DATA_SIZE];
unsigned char SimEngineData[SIM_ENGINE_DATA_SIZE];

extern "C" __declspec(dllexport) int SimEngineEntries(const enginefuncs_t* functions, enginefuncs_t* entries)
{
	if (!functions || !entries)
		return 0;
	void* const* from = reinterpret_cast<void* const*>(functions);
	void** to = reinterpret_cast<void**>(entries);
	for (int i = 0; i < SIM_ENGINE_DATA_SIZE; i++)
		SimEngineData[i] = 0xCC; // int3
	for (int i = 0; i < SWDS_ENTRY_COUNT; i++)
	{
		g_SwdsTargets[i] = from[i];
		to[i] = from[i] ? SwdsFirstEntry + i * SWDS_ENTRY_STRIDE : nullptr;
	}
	return SWDS_ENTRY_COUNT;
}
