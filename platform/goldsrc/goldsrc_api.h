#ifndef VRL_GS_GOLDSRC_API_H
#define VRL_GS_GOLDSRC_API_H

// The whole GoldSrc engine interface: records, constants, the engine table,
// the game tables and the game library's entry points.

#include "engine_api.h"
#include "engine_funcs.h"
#include "game_funcs.h"

#endif
