// The one export of the engine's Steam library by which Metamod:Source's
// loader tells the Orange Box "Valve" engine from the older Orange Box.

#include "src_types.h"

SRC_EXPORT void SteamAPI_SetBreakpadAppID(unsigned int)
{
}
