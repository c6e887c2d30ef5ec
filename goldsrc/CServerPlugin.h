#ifndef VRL_GS_CSERVERPLUGIN_H
#define VRL_GS_CSERVERPLUGIN_H

#include "IServerPlugin.h"
#include "goldsrc_api.h"

// The GoldSrc engine services for the core, and the game-library handlers
// that take the place of the game's entries in the tables the engine calls
// (the shim) or that Metamod calls before them (the Metamod form). Every
// engine call goes through g_engfuncs, the unhooked copy.
class CServerPlugin : public IServerPlugin
{
public:
	globalvars_t* m_pGlobals; // the engine globals; null until the first Init

	VRL_SERVER_PLUGIN_OVERRIDES
	// Runs one server console line; the line end is added here.
	VRL_PRINTF(2, 3) virtual void ServerCommand(const char* fmt, ...);

	// True once the first map start has set the core up.
	static bool Started();

	// DLL_FUNCTIONS handlers: tell the core, then pass the call on unless
	// the core swallowed it (CPassOn).
	static void ServerActivate(edict_t* pEdictList, int edictCount, int clientMax);
	static void GameFrame();
	static void ClientPutInServer(edict_t* pEntity);
	static void ClientDisconnect(edict_t* pEntity);
	static void ClientCommand(edict_t* pEntity);
	static void ClientSettingsChanged(edict_t* pEntity, char* infobuffer);
	// pfnAddToFullPack, named for the core's check it asks; returns the
	// game's int (0 leaves ent out of host's update), not that check's bool.
	static int CheckTransmit(entity_state_t* state, int e, edict_t* ent, edict_t* host,
		int hostflags, int player, unsigned char* pSet);
	// NEW_DLL_FUNCTIONS pfnCvarValue2: every cvar answer ends here.
	static void OnQueryCvarValueFinished(const edict_t* pEnt, int requestID,
		const char* cvarName, const char* value);
};

extern CServerPlugin g_CServerPlugin;

// The version variable; the engine keeps its address after registration.
extern cvar_t vrl;

#endif
