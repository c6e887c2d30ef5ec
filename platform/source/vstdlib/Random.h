#ifndef VRL_VSTDLIB_RANDOM_H
#define VRL_VSTDLIB_RANDOM_H

// The uniform random stream that the engine's vstdlib exports, as its
// stand-in "libvstdlib.so" offers it (beside the exported CreateInterface
// of its own interface registry).

#include "src_types.h"

SRC_EXPORT void RandomSeed(int seed);
SRC_EXPORT float RandomFloat(float low, float high);
SRC_EXPORT int RandomInt(int low, int high);

#endif
