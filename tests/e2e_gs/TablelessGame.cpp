// A game library that takes the engine's table and gives no function table
// of its own: a shim in front of it has nothing to hand the engine.

#include "goldsrc_api.h"

GS_EXPORT void GS_STDCALL GiveFnptrsToDll(enginefuncs_t*, globalvars_t*)
{
}
