/*
 * Declares functions for engine access, entity class and index lookup, per-viewer hiding and
 * counting of transmit calls.
 */
#ifndef VRL_SRC_STANDIN_GAME_H
#define VRL_SRC_STANDIN_GAME_H

// What the stand-in game's parts share.

#include "SrcStandinEntity.h"

IVEngineServer* StandinEngine();
ServerClass* StandinServerClassOf(const CSrcEntity* entity);
int StandinIndexOf(const edict_t* edict);
bool StandinHides(int viewer, int entity);
void StandinCountSetTransmit();

#endif
