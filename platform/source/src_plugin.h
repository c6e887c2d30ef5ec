/*
 * Lists the callbacks through which the engine drives a plugin, in table order. Load comes first
 * and hands over the two factories from which the other interfaces are fetched; Unload has to undo
 * what was registered since. In between come level, frame and client events. The functions are
 * pure, so a plugin must define each one, even with an empty body.
 */
#ifndef VRL_SRC_PLUGIN_H
#define VRL_SRC_PLUGIN_H

// What the engine's server-plugin loader calls on a plugin
// ("ISERVERPLUGINCALLBACKS002"): 18 slots, no destructor.

#include "src_records.h"

class CCommand;

class IServerPluginCallbacks
{
public:
	virtual bool Load(CreateInterfaceFn interfaceFactory, CreateInterfaceFn gameServerFactory) = 0; // 0
	virtual void Unload() = 0;
	virtual void Pause() = 0;
	virtual void UnPause() = 0;
	virtual const char* GetPluginDescription() = 0;
	virtual void LevelInit(const char* mapName) = 0;                                  // 5
	virtual void ServerActivate(edict_t* edictList, int edictCount, int clientMax) = 0;
	virtual void GameFrame(bool simulating) = 0;
	virtual void LevelShutdown() = 0;
	virtual void ClientActive(edict_t* edict) = 0;
	virtual void ClientDisconnect(edict_t* edict) = 0;                                // 10
	virtual void ClientPutInServer(edict_t* edict, const char* playerName) = 0;
	virtual void SetCommandClient(int index) = 0;
	virtual void ClientSettingsChanged(edict_t* edict) = 0;
	virtual PLUGIN_RESULT ClientConnect(bool* allowConnect, edict_t* edict, const char* name,
		const char* address, char* reject, int maxRejectLen) = 0;                      // 14
	virtual PLUGIN_RESULT ClientCommand(edict_t* edict, const CCommand& args) = 0;     // 15
	virtual PLUGIN_RESULT NetworkIDValidated(const char* userName, const char* networkId) = 0;
	// The cookie equals the one StartQueryCvarValue returned, which ties an answer to its query.
	// Check status before using value.
	virtual void OnQueryCvarValueFinished(QueryCvarCookie_t cookie, edict_t* edict,
		EQueryCvarValueStatus status, const char* name, const char* value) = 0;        // 17

protected:
	~IServerPluginCallbacks() {}
};

#endif
