/*
 * Declares the virtual tables shared by a Metamod:Source host and its plugins. The host obtains an
 * ISmmPlugin and calls Load with an id and an ISmmAPI; through that the plugin gets engine
 * factories, registers commands and adds an IMetamodListener for later events. Calls go by slot,
 * so declaration order and signatures are the contract, and the numbers at the line ends mark
 * slots to check against.
 */
#ifndef VRL_SMM_API_H
#define VRL_SMM_API_H

// The Metamod:Source 1.8 plugin interfaces: what the host calls on a plugin
// (ISmmPlugin, IMetamodListener) and what it offers (ISmmAPI).

#include "src_plugin.h"

#include <stdarg.h>

// Used only through pointers here, so the declaration is enough and no console header is needed.
class ConCommandBase;

#define METAMOD_PLAPI_VERSION 15
// The name under which the host asks the plugin library for its ISmmPlugin object.
#define METAMOD_PLAPI_NAME "ISmmPlugin"
// Passed to MetaFactory to obtain the SourceHook interface.
#define MMIFACE_SOURCEHOOK "ISourceHook"

namespace SourceMM
{
typedef int PluginId;

class ISmmAPI;

class ISmmPlugin
{
public:
	virtual int GetApiVersion() { return METAMOD_PLAPI_VERSION; }  // 0
	// Takes two slots under the GCC ABI, which is why Load is numbered 3. The Microsoft ABI uses
	// one, so the later slots there are one lower.
	virtual ~ISmmPlugin() {}
	// On failure, return false with a reason of at most maxlen bytes in error. late is true when
	// the plugin is loaded into a server already running, where earlier events such as the current
	// map's OnLevelInit may have passed.
	virtual bool Load(PluginId id, ISmmAPI* ismm, char* error, size_t maxlen, bool late) = 0; // 3
	virtual void AllPluginsLoaded() {}
	virtual bool QueryRunning(char* error, size_t maxlen) { return true; }
	virtual bool Unload(char* error, size_t maxlen) = 0;             // 6
	virtual bool Pause(char* error, size_t maxlen) = 0;
	virtual bool Unpause(char* error, size_t maxlen) = 0;
	virtual const char* GetAuthor() = 0;                            // 9
	virtual const char* GetName() = 0;
	virtual const char* GetDescription() = 0;
	virtual const char* GetURL() = 0;
	virtual const char* GetLicense() = 0;
	virtual const char* GetVersion() = 0;
	virtual const char* GetDate() = 0;
	virtual const char* GetLogTag() = 0;                            // 16
};

// Every slot has an empty default; no destructor.
class IMetamodListener
{
public:
	virtual void OnPluginLoad(PluginId id) {}
	virtual void OnPluginUnload(PluginId id) {}
	virtual void OnPluginPause(PluginId id) {}
	virtual void OnPluginUnpause(PluginId id) {}
	// Overrides must repeat this parameter list exactly; a different one adds a new slot, and the
	// host keeps calling the empty default.
	virtual void OnLevelInit(const char* mapName, const char* mapEntities, const char* oldLevel,
		const char* landmarkName, bool loadGame, bool background) {}
	virtual void OnLevelShutdown() {}
	// In the query callbacks, nullptr means that this listener does not supply the interface.
	virtual void* OnEngineQuery(const char* iface, int* ret) { return nullptr; }
	virtual void* OnPhysicsQuery(const char* iface, int* ret) { return nullptr; }
	virtual void* OnFileSystemQuery(const char* iface, int* ret) { return nullptr; }
	virtual void* OnGameDLLQuery(const char* iface, int* ret) { return nullptr; }
	virtual void* OnMetamodQuery(const char* iface, int* ret) { return nullptr; }
	virtual void OnVSPListening(IServerPluginCallbacks* callbacks) {}      // 11
	virtual void OnUnlinkConCommandBase(PluginId id, ConCommandBase* command) {}

protected:
	// Protected and not virtual: nobody can delete a listener through this type, and the table
	// gains no slot.
	~IMetamodListener() {}
};

// What the host offers a plugin; no destructor.
class ISmmAPI
{
public:
	// Takes the plugin object, not its PluginId, so that the host can tell whose message it is.
	virtual void LogMsg(ISmmPlugin* plugin, const char* fmt, ...) = 0;                 // 0
	virtual CreateInterfaceFn GetEngineFactory(bool syn = true) = 0;                   // 1
	virtual CreateInterfaceFn GetPhysicsFactory(bool syn = true) = 0;
	virtual CreateInterfaceFn GetFileSystemFactory(bool syn = true) = 0;
	virtual CreateInterfaceFn GetServerFactory(bool syn = true) = 0;                   // 4
	virtual CGlobalVars* GetCGlobals() = 0;                                            // 5
	virtual bool RegisterConCommandBase(ISmmPlugin* plugin, ConCommandBase* command) = 0; // 6
	virtual void UnregisterConCommandBase(ISmmPlugin* plugin, ConCommandBase* command) = 0;
	virtual void ConPrint(const char* text) = 0;
	virtual void ConPrintf(const char* fmt, ...) = 0;
	virtual void GetApiVersions(int& major, int& minor, int& plugin, int& pluginMin) = 0;
	virtual void GetShVersions(int& shVersion, int& shImpl) = 0;
	// The host keeps the pointer, so the listener must outlive its use, at least until the plugin
	// is unloaded.
	virtual void AddListener(ISmmPlugin* plugin, IMetamodListener* listener) = 0;     // 12
	virtual void* MetaFactory(const char* iface, int* ret, PluginId* id) = 0;         // 13
	virtual int FormatIface(char* iface, unsigned int maxlength) = 0;
	virtual void* InterfaceSearch(CreateInterfaceFn fn, const char* iface, int max, int* ret) = 0;
	virtual const char* GetBaseDir() = 0;
	virtual size_t PathFormat(char* buffer, size_t len, const char* fmt, ...) = 0;
	virtual void ClientConPrintf(edict_t* client, const char* fmt, ...) = 0;
	virtual void* VInterfaceMatch(CreateInterfaceFn fn, const char* iface, int min = -1) = 0; // 19
	// The callbacks object is delivered through OnVSPListening, so add the listener before calling
	// this.
	virtual void EnableVSPListener() = 0;                                             // 20
	virtual int GetGameDLLVersion() = 0;
	virtual int GetUserMessageCount() = 0;
	virtual int FindUserMessage(const char* name, int* size = nullptr) = 0;
	virtual const char* GetUserMessage(int index, int* size = nullptr) = 0;
	virtual int GetVSPVersion() = 0;
	virtual int GetSourceEngineBuild() = 0;
	virtual IServerPluginCallbacks* GetVSPInfo(int* version = nullptr) = 0;           // 27
	virtual size_t Format(char* buffer, size_t maxlength, const char* fmt, ...) = 0;  // 28
	// The va_list form of Format, for callers that are variadic themselves; they still call va_end
	// on ap.
	virtual size_t FormatArgs(char* buffer, size_t maxlength, const char* fmt, va_list ap) = 0;

protected:
	~ISmmAPI() {}
};
} // namespace SourceMM

#endif
