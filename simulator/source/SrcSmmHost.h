#ifndef VRL_SRCSMMHOST_H
#define VRL_SRCSMMHOST_H

// A Metamod:Source 1.8 host in miniature: loads plugins by "ISmmPlugin",
// offers them ISmmAPI (the factories, the versioned lookup, "ISourceHook",
// the globals, command registration, log lines, listeners and server-plugin
// listening), and when a plugin goes withdraws what the host keeps for it:
// its hooks, its listeners and the commands it registered through the host.
// The hooking host it offers is ours or a real one (SrcHookHost.h).
//
// As the real host loaded as a server plugin: it is active (answers "meta"
// and loads its plugin list) once the game's GameInit has run or a map has
// ended; a load asked for before that waits for it. Relative paths are
// taken from the game folder. A refused load calls no Unload; the plugin's
// hooks and commands go, and it stays listed as failed; one its plugin list
// names is tried again at each map end. The plugin list is the configured
// plugin when its loader is this host.

#include "SourceSim.h"

#ifdef VRL_HAVE_HOOKING
#include "SrcHookHost.h"
#endif

#include <string>
#include <vector>

// The host's own server-plugin object, once it listens.
class CSrcHostVsp : public IServerPluginCallbacks
{
public:
	bool Load(CreateInterfaceFn, CreateInterfaceFn) override { return true; }
	void Unload() override {}
	void Pause() override {}
	void UnPause() override {}
	const char* GetPluginDescription() override { return "Metamod:Source stand-in"; }
	void LevelInit(const char*) override {}
	void ServerActivate(edict_t*, int, int) override {}
	void GameFrame(bool) override {}
	void LevelShutdown() override {}
	void ClientActive(edict_t*) override {}
	void ClientDisconnect(edict_t*) override {}
	void ClientPutInServer(edict_t*, const char*) override {}
	void SetCommandClient(int) override {}
	void ClientSettingsChanged(edict_t*) override {}
	PLUGIN_RESULT ClientConnect(bool*, edict_t*, const char*, const char*, char*, int) override { return PLUGIN_CONTINUE; }
	PLUGIN_RESULT ClientCommand(edict_t*, const CCommand&) override { return PLUGIN_CONTINUE; }
	PLUGIN_RESULT NetworkIDValidated(const char*, const char*) override { return PLUGIN_CONTINUE; }
	void OnQueryCvarValueFinished(QueryCvarCookie_t, edict_t*, EQueryCvarValueStatus, const char*, const char*) override
	{
		m_iAnswers++;
	}
	virtual ~CSrcHostVsp() {}

	int m_iAnswers = 0;
};

class CSrcSmmHost : public SourceMM::ISmmAPI
{
public:
	explicit CSrcSmmHost(CSourceSim* sim);
	virtual ~CSrcSmmHost();

	// The plugin id, 0 with error set; a path already running gives its id.
	int LoadPlugin(const std::string& path, std::string* error);
	bool UnloadPlugin(int id);
	// False with error when the plugin is not running (paused) or refuses.
	bool PausePlugin(int id, bool pause, std::string* error);
	void UnloadAll();
	void PrintList();
	// "meta" answers only once the host is active.
	bool Active();
	void OnLevelInit(const char* mapName);
	void OnLevelShutdown();
	// Listening: asked for by a plugin, started at the next frame.
	bool TakePendingListen();
	IServerPluginCallbacks* StartListening();
	void NotifyListening();
	IServerPluginCallbacks* Vsp() { return m_bListening ? &m_Vsp : nullptr; }
	int ListenerCount() const;

	void LogMsg(SourceMM::ISmmPlugin* plugin, const char* fmt, ...) override;
	CreateInterfaceFn GetEngineFactory(bool syn) override;
	CreateInterfaceFn GetPhysicsFactory(bool syn) override;
	CreateInterfaceFn GetFileSystemFactory(bool syn) override;
	CreateInterfaceFn GetServerFactory(bool syn) override;
	CGlobalVars* GetCGlobals() override;
	bool RegisterConCommandBase(SourceMM::ISmmPlugin* plugin, ConCommandBase* command) override;
	void UnregisterConCommandBase(SourceMM::ISmmPlugin* plugin, ConCommandBase* command) override;
	void ConPrint(const char* text) override;
	void ConPrintf(const char* fmt, ...) override;
	void GetApiVersions(int& major, int& minor, int& plugin, int& pluginMin) override;
	void GetShVersions(int& shVersion, int& shImpl) override;
	void AddListener(SourceMM::ISmmPlugin* plugin, SourceMM::IMetamodListener* listener) override;
	void* MetaFactory(const char* iface, int* ret, SourceMM::PluginId* id) override;
	int FormatIface(char* iface, unsigned int maxlength) override;
	void* InterfaceSearch(CreateInterfaceFn fn, const char* iface, int max, int* ret) override;
	const char* GetBaseDir() override;
	size_t PathFormat(char* buffer, size_t len, const char* fmt, ...) override;
	void ClientConPrintf(edict_t* client, const char* fmt, ...) override;
	void* VInterfaceMatch(CreateInterfaceFn fn, const char* iface, int min) override;
	void EnableVSPListener() override;
	int GetGameDLLVersion() override { return 5; }
	int GetUserMessageCount() override { return -1; }
	int FindUserMessage(const char*, int*) override { return -1; }
	const char* GetUserMessage(int, int*) override { return nullptr; }
	int GetVSPVersion() override { return 2; }
	int GetSourceEngineBuild() override { return 0; }
	IServerPluginCallbacks* GetVSPInfo(int* version) override;
	size_t Format(char* buffer, size_t maxlength, const char* fmt, ...) override;
	size_t FormatArgs(char* buffer, size_t maxlength, const char* fmt, va_list ap) override;

private:
	enum Status
	{
		STATUS_WAITING, // asked for before the host was active
		STATUS_FAILED,  // refused or not loadable; the library is closed
		STATUS_RUNNING,
		STATUS_PAUSED,
	};

	struct Plugin
	{
		int iId;
		std::string strPath;
		void* pLibrary;
		SourceMM::ISmmPlugin* pPlugin;
		Status eStatus;
		std::vector<ConCommandBase*> Commands;
		std::vector<SourceMM::IMetamodListener*> Listeners;
	};

	Plugin* Find(int id);
	Plugin* Find(SourceMM::ISmmPlugin* plugin);
	Plugin* FindPath(const std::string& path);
	std::string FullPath(const std::string& path) const;
	// Opens the library and calls Load; the plugin is running, or failed
	// with its library closed and error set.
	bool Start(Plugin* plugin, std::string* error);
	// What the host keeps for the plugin goes (its hooks, listeners and
	// commands) and its library is closed.
	void Withdraw(Plugin* plugin);
	void Drop(Plugin* plugin, bool notify);
	void LoadPluginList();
	template <typename Fn>
	void ForEachListener(Fn fn);

	CSourceSim* m_pSim;
	std::vector<Plugin> m_Plugins;
	int m_iNextId;
	bool m_bActive = false;
	bool m_bListening;
	bool m_bPendingListen;
	CSrcHostVsp m_Vsp;
#ifdef VRL_HAVE_HOOKING
	CSrcHookHost m_HookHost;
	bool m_bHookHostOk = true;
	std::string m_strHookHostError;
#endif
};

#endif
