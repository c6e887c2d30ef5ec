// A game library whose GiveFnptrsToDll has the other calling convention
// than the platform's: the C convention on Windows, the callee-pops one on
// Linux. Its caller's stack pointer ends up 8 bytes off either way.

#include "goldsrc_api.h"

#include <string.h>

#ifdef _WIN32
#define WRONG_CONVENTION __cdecl
#else
#define WRONG_CONVENTION __attribute__((stdcall))
#endif

GS_EXPORT void WRONG_CONVENTION GiveFnptrsToDll(enginefuncs_t*, globalvars_t*)
{
}

GS_EXPORT int GetEntityAPI2(DLL_FUNCTIONS* table, int* interfaceVersion)
{
	memset(table, 0, sizeof(*table));
	return 1;
}
