#ifndef VRL_SOURCE_API_H
#define VRL_SOURCE_API_H

// Everything of the Source engine, the game library and Metamod:Source that
// this project declares.

#include "src_types.h"
#include "src_records.h"
#include "src_entity.h"
#include "src_engine.h"
#include "src_game.h"
#include "src_plugin.h"
#include "smm_api.h"

#endif
