/*
 * Declares the methods through which the engine's own loader drives the binding: load, unload and
 * pause first, then map, frame and client events. Each overrides IServerPluginCallbacks, so the
 * base class fixes its vtable slot and the engine can call it without knowing this class.
 */
#ifndef VRL_SRC_CVSPCALLBACK_H
#define VRL_SRC_CVSPCALLBACK_H

#include "source_api.h"

// The entry object of the engine's own server-plugin loader. It has no
// state of its own: it reaches the binding through its globals.
class CVSPCallback : public IServerPluginCallbacks
{
public:
	// The two factories hand out interfaces by name, the first the engine's, the second the
	// game's.
	bool Load(CreateInterfaceFn interfaceFactory, CreateInterfaceFn gameServerFactory) override;
	void Unload() override;
	void Pause() override;
	void UnPause() override;
	const char* GetPluginDescription() override;
	void LevelInit(const char* mapName) override;
	void ServerActivate(edict_t* edictList, int edictCount, int clientMax) override;
	void GameFrame(bool simulating) override;
	void LevelShutdown() override;
	void ClientActive(edict_t* edict) override;
	void ClientDisconnect(edict_t* edict) override;
	void ClientPutInServer(edict_t* edict, const char* playerName) override;
	void SetCommandClient(int index) override;
	void ClientSettingsChanged(edict_t* edict) override;
	PLUGIN_RESULT ClientConnect(bool* allowConnect, edict_t* edict, const char* name, const char* address,
		char* reject, int maxRejectLen) override;
	PLUGIN_RESULT ClientCommand(edict_t* edict, const CCommand& args) override;
	PLUGIN_RESULT NetworkIDValidated(const char* userName, const char* networkId) override;
	// Counted from Load as 0 this is slot 17, the one CCvarAnswerHook names.
	void OnQueryCvarValueFinished(QueryCvarCookie_t cookie, edict_t* edict, EQueryCvarValueStatus status,
		const char* name, const char* value) override;
};

#endif
