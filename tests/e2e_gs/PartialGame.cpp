// A game library that lacks GiveFnptrsToDll and GetNewDLLFunctions and whose
// function table holds none of the entries the shim takes over, only the
// others that the engine calls: a shim in front of it must report what is
// missing and forward nothing it was not given.

#include "goldsrc_api.h"

#include <string.h>

namespace
{
int s_iGameInits;

void GameInit()
{
	s_iGameInits++;
}

int ClientConnect(edict_t*, const char*, const char*, char[128])
{
	return 1;
}

void ServerDeactivate()
{
}
} // namespace

GS_EXPORT int GetEntityAPI(DLL_FUNCTIONS* table, int interfaceVersion)
{
	if (!table || interfaceVersion != GS_DLL_INTERFACE_VERSION)
		return 0;
	memset(table, 0, sizeof(*table));
	table->pfnGameInit = GameInit;
	table->pfnClientConnect = ClientConnect;
	table->pfnServerDeactivate = ServerDeactivate;
	return 1;
}

GS_EXPORT int partial_game_inits(void)
{
	return s_iGameInits;
}
