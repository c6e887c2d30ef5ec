// A neighbour plugin of a Metamod:Source server: its pre-hook on the game's
// ClientPutInServer supersedes the put-in of the one player it refuses and
// lets every other through; the one it puts in itself it supersedes too,
// calling the game's function past the hooks. Only the functions below are
// exported.

#include <string.h>

#include <sourcehook.h>

struct edict_t;

// The game's client interface as far as the hooked method: its first five
// virtual functions, in the engine's order.
class IServerGameClients
{
public:
	virtual void GetPlayerLimits(int& minPlayers, int& maxPlayers, int& defaultMax) const = 0;
	virtual bool ClientConnect(edict_t* edict, const char* name, const char* address, char* reject, int maxReject) = 0;
	virtual void ClientActive(edict_t* edict, bool loadGame) = 0;
	virtual void ClientDisconnect(edict_t* edict) = 0;
	virtual void ClientPutInServer(edict_t* edict, const char* name) = 0;
};

SourceHook::ISourceHook* g_SHPtr;
SourceHook::Plugin g_PLID;

// At namespace scope, as a plugin declares it.
SH_DECL_HOOK2_void(IServerGameClients, ClientPutInServer, SH_NOATTRIB, 0, edict_t*, const char*);

namespace
{

char g_szRefused[64];
char g_szItself[64];
int g_iSeen;

void PrePutIn(edict_t* edict, const char* name)
{
	g_iSeen++;
	if (name && g_szItself[0] && strcmp(name, g_szItself) == 0)
	{
		SH_CALL(META_IFACEPTR(IServerGameClients), &IServerGameClients::ClientPutInServer)(edict, name);
		RETURN_META(MRES_SUPERCEDE);
	}
	RETURN_META(name && strcmp(name, g_szRefused) == 0 ? MRES_SUPERCEDE : MRES_IGNORED);
}

} // namespace

#define VRL_EXPORT extern "C" __attribute__((visibility("default")))

// Hooks clients through the host sh as plugin; the hook id, 0 on failure.
VRL_EXPORT int VrlNeighbourRefusePutIn(void* sh, int plugin, void* clients, const char* refused)
{
	g_SHPtr = static_cast<SourceHook::ISourceHook*>(sh);
	g_PLID = plugin;
	g_iSeen = 0;
	g_szItself[0] = '\0';
	strncpy(g_szRefused, refused ? refused : "", sizeof(g_szRefused) - 1);
	return SH_ADD_HOOK(IServerGameClients, ClientPutInServer, static_cast<IServerGameClients*>(clients),
		SH_STATIC(&PrePutIn), false);
}

VRL_EXPORT int VrlNeighbourRemove(void* clients)
{
	return SH_REMOVE_HOOK(IServerGameClients, ClientPutInServer, static_cast<IServerGameClients*>(clients),
		SH_STATIC(&PrePutIn), false);
}

// The player whose put-in the neighbour runs itself, past the hooks.
VRL_EXPORT void VrlNeighbourPutInItself(const char* name)
{
	strncpy(g_szItself, name ? name : "", sizeof(g_szItself) - 1);
}

// How many put-ins the neighbour's pre-hook saw.
VRL_EXPORT int VrlNeighbourSeen()
{
	return g_iSeen;
}
