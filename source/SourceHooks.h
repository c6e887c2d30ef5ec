#ifndef VRL_SRC_SOURCEHOOKS_H
#define VRL_SRC_SOURCEHOOKS_H

// The hooked methods of the Source binding: each type is one hook manager
// (object type, GCC vtable slot, signature).

#include "Command.h"
#include "Convar.h"
#include "SourceHookPlugin.h"
#include "source_api.h"

class CBaseEntity;

typedef SourceHook::CHook<IServerGameClients, 4, void(edict_t*, const char*)> CPutInHook;
typedef SourceHook::CHook<IServerGameClients, 5, void(edict_t*, const CCommand&)> CClientCommandHook;
typedef SourceHook::CHook<IServerGameClients, 3, void(edict_t*)> CDisconnectHook;
typedef SourceHook::CHook<IServerGameDLL, 4, void(bool)> CGameFrameHook;
typedef SourceHook::CHook<IServerGameDLL, 3, void(edict_t*, int, int)> CServerActivateHook;
typedef SourceHook::CHook<IServerPluginCallbacks, 17,
	void(QueryCvarCookie_t, edict_t*, EQueryCvarValueStatus, const char*, const char*)> CCvarAnswerHook;
typedef SourceHook::CHook<CBaseEntity, SRC_ENT_SLOT_SETTRANSMIT, void(CCheckTransmitInfo*, bool)> CSetTransmitHook;

#endif
