#ifndef VRL_SRC_SOURCEGLOBALS_H
#define VRL_SRC_SOURCEGLOBALS_H

// The engine, game and host objects the Source binding works through. Each
// is null until a load (Metamod:Source or the server-plugin loader) fetches it.

#include "ISourceHook.h"
#include "source_api.h"

// Engine side.
extern IVEngineServer* engine;
extern ICvar* icvar;
extern IEngineTrace* enginetrace;
extern IServerPluginHelpers* isph;
extern IGameEventManager2* GameEvent;
// Game side.
extern IServerGameDLL* server;
extern IServerGameEnts* gameents;
extern IServerGameClients* sgc;
extern IPlayerInfoManager* ipim;
// The host's server-plugin object (Metamod:Source, while it listens).
extern IServerPluginCallbacks* vsp_callbacks;

// The host interface and this plugin as the host knows it; g_PLID owns every hook.
extern SourceMM::ISmmAPI* g_SMAPI;
extern SourceMM::ISmmPlugin* g_PLAPI;
extern SourceMM::PluginId g_PLID;
// The hooking instance in use: the host's, or the library's own.
extern SourceHook::ISourceHook* g_SHPtr;
extern CGlobalVars* gpGlobals;

#endif
