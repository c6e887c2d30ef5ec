/*
 * Keeps loaded plugins as entries in m_Plugins and moves them between waiting, failed, running and
 * paused. LoadPlugin adds an entry; Start opens and loads it at once when the host is active,
 * otherwise LoadPluginList does so later. During its Load a plugin calls back through the ISmmAPI
 * methods, which file its commands and listeners under its entry, and Withdraw undoes them from
 * there before the library closes. Entries move when the vector grows or shrinks, so an id
 * outlasts a pointer to one.
 */
#include "SrcSmmHost.h"

#include "SrcSimParts.h"

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

using namespace SourceMM;

namespace
{
void* NoFactory(const char*, int* code)
{
	// Reports failure for whatever name is asked; it stands in for the physics and file system
	// factories.
	if (code)
		*code = IFACE_FAILED;
	return nullptr;
}

std::string FormatV(const char* fmt, va_list args)
{
	// Longer text is cut to 2047 characters and the closing zero.
	char text[2048];
	vsnprintf(text, sizeof(text), fmt ? fmt : "", args);
	return text;
}
} // namespace

CSrcSmmHost::CSrcSmmHost(CSourceSim* sim)
	: m_pSim(sim), m_iNextId(1), m_bListening(false), m_bPendingListen(false)
{
#ifdef VRL_HAVE_HOOKING
	// A failure here is reported once, and LoadPlugin then refuses each request with the same
	// reason.
	m_bHookHostOk = m_HookHost.Open(&m_strHookHostError);
	if (!m_bHookHostOk)
		m_pSim->Error("the SourceHook host " VRL_SOURCEHOOK_LIB_VAR " names: " + m_strHookHostError);
#endif
}

CSrcSmmHost::~CSrcSmmHost()
{
}

CSrcSmmHost::Plugin* CSrcSmmHost::Find(int id)
{
	for (Plugin& plugin : m_Plugins)
		if (plugin.iId == id)
			return &plugin;
	return nullptr;
}

CSrcSmmHost::Plugin* CSrcSmmHost::Find(ISmmPlugin* object)
{
	for (Plugin& plugin : m_Plugins)
		if (plugin.pPlugin == object)
			return &plugin;
	return nullptr;
}

CSrcSmmHost::Plugin* CSrcSmmHost::FindPath(const std::string& path)
{
	for (Plugin& plugin : m_Plugins)
		if (plugin.strPath == path)
			return &plugin;
	return nullptr;
}

// As the host finds a plugin file: an absolute path as it is, else within
// the game folder (the folder above the game library's bin/), with ".so"
// added to a name without an extension.
std::string CSrcSmmHost::FullPath(const std::string& path) const
{
	// An absolute path gets no ".so" either.
	if (path.empty() || path[0] == '/')
		return path;
	std::string full = path;
	size_t name = full.find_last_of('/');
	if (full.find('.', name == std::string::npos ? 0 : name) == std::string::npos)
		full += ".so";
	std::string folder = m_pSim->GetConfig().strGameLibrary;
	// Two cuts take off the file name and then bin: /srv/cstrike/bin/server.so gives /srv/cstrike,
	// so addons/foo becomes /srv/cstrike/addons/foo.so. When no slash is left the folder is ".".
	for (int up = 0; up < 2; up++)
	{
		size_t cut = folder.find_last_of('/');
		folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
	}
	return folder + "/" + full;
}

template <typename Fn>
void CSrcSmmHost::ForEachListener(Fn fn)
{
	// The listeners are gathered before the first is called, so one that adds a listener or a
	// plugin does not upset the walk over m_Plugins; what it adds is not called in this round.
	// Listeners of paused plugins hear nothing.
	std::vector<IMetamodListener*> listeners;
	for (Plugin& plugin : m_Plugins)
		if (plugin.eStatus == STATUS_RUNNING)
			listeners.insert(listeners.end(), plugin.Listeners.begin(), plugin.Listeners.end());
	for (IMetamodListener* listener : listeners)
		fn(listener);
}

bool CSrcSmmHost::Active()
{
	if (!m_bActive && m_pSim->GameCallCount(SRC_GAME_GAMEINIT) > 0)
	{
		// Set before the list is loaded, so a call to Active from within a plugin's Load does not
		// start the list again.
		m_bActive = true;
		LoadPluginList();
	}
	return m_bActive;
}

int CSrcSmmHost::LoadPlugin(const std::string& given, std::string* error)
{
#ifdef VRL_HAVE_HOOKING
	if (!m_bHookHostOk)
	{
		*error = "plugin: no SourceHook host (" + m_strHookHostError + ")";
		return 0;
	}
#endif
	// Asked before the path is looked up, since becoming active may load the waiting plugins, this
	// one among them.
	const bool active = Active();
	const std::string path = FullPath(given);
	if (Plugin* known = FindPath(path))
	{
		// A waiting or paused plugin gives its id too, not only a running one.
		if (known->eStatus != STATUS_FAILED)
			return known->iId;
		// A failed one is loaded afresh, under a new id.
		m_Plugins.erase(m_Plugins.begin() + (known - m_Plugins.data()));
	}
	// Ids only go up, so the id of a plugin that is gone is not handed out again.
	const int id = m_iNextId++;
	m_Plugins.push_back(Plugin{id, path, nullptr, nullptr, STATUS_WAITING, {}, {}});
	// The id is given before the library has been opened; whether the plugin loads shows only
	// later, in LoadPluginList.
	if (!active)
		return id;
	if (!Start(&m_Plugins.back(), error))
		return 0;
	// AllPluginsLoaded comes before the listeners are told. The new plugin is running by now, so
	// its own listeners hear of its load as well.
	Find(id)->pPlugin->AllPluginsLoaded();
	ForEachListener([&](IMetamodListener* listener) { listener->OnPluginLoad(id); });
	return id;
}

bool CSrcSmmHost::Start(Plugin* plugin, std::string* error)
{
	std::string text;
	// Failed until proven otherwise, so each early return leaves the right status. It also keeps
	// the plugin's listeners silent until its Load has succeeded.
	plugin->eStatus = STATUS_FAILED;
	plugin->pLibrary = m_pSim->OpenLibrary(plugin->strPath, &text);
	if (!plugin->pLibrary)
	{
		*error = "plugin: " + text;
		return false;
	}
	CreateInterfaceFn factory = reinterpret_cast<CreateInterfaceFn>(dlsym(plugin->pLibrary, "CreateInterface"));
	ISmmPlugin* object = factory ? static_cast<ISmmPlugin*>(factory(METAMOD_PLAPI_NAME, nullptr)) : nullptr;
	// Versions from 14 up to METAMOD_PLAPI_VERSION are served; without an object the version stays
	// 0 and is not asked for.
	int api = object ? object->GetApiVersion() : 0;
	if (!object)
		*error = "plugin: no " METAMOD_PLAPI_NAME;
	else if (api < 14 || api > METAMOD_PLAPI_VERSION)
		*error = "plugin: API version " + std::to_string(api) + " not served";
	if (!object || api < 14 || api > METAMOD_PLAPI_VERSION)
	{
		Withdraw(plugin);
		return false;
	}
	// Must be set before Load: the plugin registers commands and listeners from there, and
	// Find(object) knows it only by this pointer.
	plugin->pPlugin = object;
	char buffer[256] = "";
	// Late tells the plugin that a map is already running, so it joins in the middle of one.
	bool late = m_pSim->IsMapRunning();
	if (!object->Load(plugin->iId, this, buffer, sizeof(buffer), late))
	{
		// No Unload: the host takes back what it keeps for the plugin.
		*error = std::string("plugin: ") + (buffer[0] ? buffer : "its Load failed");
		Withdraw(plugin);
		return false;
	}
	plugin->eStatus = STATUS_RUNNING;
	return true;
}

void CSrcSmmHost::Withdraw(Plugin* plugin)
{
#ifdef VRL_HAVE_HOOKING
	// Hooks and commands go before the library is closed, as they may point into its code and
	// data. The entry itself stays, with its path and status, so a failed plugin can still be
	// listed.
	m_HookHost.UnloadPlugin(plugin->iId);
#endif
	for (ConCommandBase* command : plugin->Commands)
		m_pSim->m_pCvar->UnregisterConCommand(command);
	plugin->Commands.clear();
	plugin->Listeners.clear();
	void* library = plugin->pLibrary;
	plugin->pLibrary = nullptr;
	plugin->pPlugin = nullptr;
	if (library)
		m_pSim->CloseLibrary(library, "Metamod:Source plugin \"" + plugin->strPath + "\"");
}

// A plugin goes: the host withdraws what it keeps for it, forgets it and
// tells the other plugins' listeners when asked to.
void CSrcSmmHost::Drop(Plugin* plugin, bool notify)
{
	// Copied first, because the erase below destroys the entry while the listeners still need its
	// id.
	const int id = plugin->iId;
	Withdraw(plugin);
	m_Plugins.erase(m_Plugins.begin() + (plugin - m_Plugins.data()));
	if (notify)
		ForEachListener([&](IMetamodListener* listener) { listener->OnPluginUnload(id); });
}

// Plugins asked for before the host was active, and the listed plugin when
// it failed.
void CSrcSmmHost::LoadPluginList()
{
	const SrcSimConfig& config = m_pSim->GetConfig();
	// Empty when the configured plugin belongs to another loader, so failed plugins are then not
	// tried again.
	const std::string listed = config.eLoader == SRC_LOADER_MMS ? FullPath(config.strPlugin) : std::string();
	// Paths are gathered first because the loop below erases and appends entries, which would
	// break a walk over m_Plugins.
	std::vector<std::string> paths;
	for (const Plugin& plugin : m_Plugins)
		if (plugin.eStatus == STATUS_WAITING || (plugin.eStatus == STATUS_FAILED && plugin.strPath == listed))
			paths.push_back(plugin.strPath);
	for (const std::string& path : paths)
	{
		std::string error;
		Plugin* plugin = FindPath(path);
		// The retry gets a new id and moves to the end of the list; a waiting plugin keeps the id
		// that LoadPlugin gave out.
		if (plugin->eStatus == STATUS_FAILED)
		{
			m_Plugins.erase(m_Plugins.begin() + (plugin - m_Plugins.data()));
			m_Plugins.push_back(Plugin{m_iNextId++, path, nullptr, nullptr, STATUS_WAITING, {}, {}});
			plugin = &m_Plugins.back();
		}
		const int id = plugin->iId;
		if (!Start(plugin, &error))
		{
			// One failure does not stop the list; the next path is still tried.
			LogMsg(nullptr, "Failed to load plugin %s.  %s", path.c_str(), error.c_str());
			continue;
		}
		Find(id)->pPlugin->AllPluginsLoaded();
		ForEachListener([&](IMetamodListener* listener) { listener->OnPluginLoad(id); });
	}
}

bool CSrcSmmHost::UnloadPlugin(int id)
{
	Plugin* plugin = Find(id);
	if (!plugin)
		return false;
	// A waiting or failed entry has no object to ask, so it is dropped directly.
	if (plugin->pPlugin)
	{
		char buffer[256] = "";
		if (!plugin->pPlugin->Unload(buffer, sizeof(buffer)))
		{
			m_pSim->Print("Plugin " + std::to_string(id) + " refused to unload: " + buffer + "\n");
			return false;
		}
		// Has to come before Drop, which closes the library and forgets its handle.
		m_pSim->CheckUnloaded(plugin->pLibrary, "Metamod:Source plugin \"" + plugin->strPath + "\"");
	}
	Drop(plugin, true);
	return true;
}

// The plugin is asked first; the host pauses its hooks once it agrees, and
// lets them run again after its Unpause.
bool CSrcSmmHost::PausePlugin(int id, bool pause, std::string* error)
{
	Plugin* plugin = Find(id);
	if (!plugin)
	{
		*error = "Plugin id not found";
		return false;
	}
	// Pausing needs a running plugin and unpausing a paused one. Waiting and failed entries are
	// turned away here, so pPlugin is set below.
	if (plugin->eStatus != (pause ? STATUS_RUNNING : STATUS_PAUSED))
	{
		*error = pause ? "Plugin cannot be paused" : "Plugin cannot be unpaused";
		return false;
	}
	char buffer[256] = "";
	bool done = pause ? plugin->pPlugin->Pause(buffer, sizeof(buffer)) : plugin->pPlugin->Unpause(buffer, sizeof(buffer));
	if (!done)
	{
		*error = buffer;
		return false;
	}
	plugin->eStatus = pause ? STATUS_PAUSED : STATUS_RUNNING;
#ifdef VRL_HAVE_HOOKING
	m_HookHost.PausePlugin(id, pause);
#endif
	return true;
}

void CSrcSmmHost::UnloadAll()
{
	// One that refuses goes all the same.
	while (!m_Plugins.empty())
		if (!UnloadPlugin(m_Plugins.back().iId))
			Drop(&m_Plugins.back(), false);
}

void CSrcSmmHost::PrintList()
{
	for (const Plugin& plugin : m_Plugins)
	{
		std::string line = "[" + std::to_string(plugin.iId) + "] ";
		// Name and version come from the plugin itself, so an entry without an object shows its
		// path instead.
		if (plugin.pPlugin)
			line += std::string(plugin.pPlugin->GetName()) + " " + plugin.pPlugin->GetVersion() +
				(plugin.eStatus == STATUS_PAUSED ? " (paused)" : "");
		else
			line += (plugin.eStatus == STATUS_FAILED ? "<FAILED> " : "<WAITING> ") + plugin.strPath;
		m_pSim->Print(line + "\n");
	}
}

void CSrcSmmHost::OnLevelInit(const char* mapName)
{
	// The host may become active just here; its waiting plugins are then loaded first and still
	// hear of this map.
	Active();
	ForEachListener([&](IMetamodListener* listener) { listener->OnLevelInit(mapName, "", "", "", false, false); });
}

// A map end activates the host; it loads its list before its plugins hear
// of the map end.
void CSrcSmmHost::OnLevelShutdown()
{
	m_bActive = true;
	LoadPluginList();
	ForEachListener([](IMetamodListener* listener) { listener->OnLevelShutdown(); });
}

bool CSrcSmmHost::TakePendingListen()
{
	Active();
	// Reading the request clears it, so one request is acted on once.
	bool pending = m_bPendingListen;
	m_bPendingListen = false;
	return pending;
}

IServerPluginCallbacks* CSrcSmmHost::StartListening()
{
	// The object is handed out a single time; later calls get null.
	if (m_bListening)
		return nullptr;
	m_bListening = true;
	return &m_Vsp;
}

void CSrcSmmHost::NotifyListening()
{
	ForEachListener([&](IMetamodListener* listener) { listener->OnVSPListening(&m_Vsp); });
}

int CSrcSmmHost::ListenerCount() const
{
	int count = 0;
	for (const Plugin& plugin : m_Plugins)
		count += static_cast<int>(plugin.Listeners.size());
	return count;
}

// ISmmAPI.

void CSrcSmmHost::LogMsg(ISmmPlugin* plugin, const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	std::string text = FormatV(fmt, args);
	va_end(args);
	// The line carries the plugin's own tag, or META when the host itself speaks: "[META] text".
	std::string line = std::string("[") + (plugin ? plugin->GetLogTag() : "META") + "] " + text + "\n";
	m_pSim->Engine()->LogPrint(line.c_str());
}

CreateInterfaceFn CSrcSmmHost::GetEngineFactory(bool)
{
	return CSourceSim::EngineFactory;
}

CreateInterfaceFn CSrcSmmHost::GetPhysicsFactory(bool)
{
	return NoFactory;
}

CreateInterfaceFn CSrcSmmHost::GetFileSystemFactory(bool)
{
	return NoFactory;
}

CreateInterfaceFn CSrcSmmHost::GetServerFactory(bool)
{
	return CSourceSim::GameFactory;
}

CGlobalVars* CSrcSmmHost::GetCGlobals()
{
	return m_pSim->Globals();
}

bool CSrcSmmHost::RegisterConCommandBase(ISmmPlugin* object, ConCommandBase* command)
{
	Plugin* plugin = Find(object);
	if (!plugin)
	{
		m_pSim->Error("RegisterConCommandBase for a plugin the host does not know");
		return false;
	}
	// Remembered so that Withdraw can unregister it if the plugin does not.
	plugin->Commands.push_back(command);
	m_pSim->m_pCvar->RegisterConCommand(command);
	return true;
}

void CSrcSmmHost::UnregisterConCommandBase(ISmmPlugin* object, ConCommandBase* command)
{
	Plugin* plugin = Find(object);
	if (!plugin)
		return;
	for (size_t i = 0; i < plugin->Commands.size(); i++)
	{
		// Taken off the plugin's list too, or Withdraw would unregister the same command a second
		// time.
		if (plugin->Commands[i] == command)
		{
			plugin->Commands.erase(plugin->Commands.begin() + i);
			break;
		}
	}
	m_pSim->m_pCvar->UnregisterConCommand(command);
}

void CSrcSmmHost::ConPrint(const char* text)
{
	m_pSim->Print(text ? text : "");
}

void CSrcSmmHost::ConPrintf(const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	std::string text = FormatV(fmt, args);
	va_end(args);
	m_pSim->Print(text);
}

void CSrcSmmHost::GetApiVersions(int& major, int& minor, int& plugin, int& pluginMin)
{
	major = 1;
	minor = 8;
	plugin = METAMOD_PLAPI_VERSION;
	pluginMin = 14;
}

void CSrcSmmHost::GetShVersions(int& shVersion, int& shImpl)
{
	shVersion = 0;
	shImpl = 0;
#ifdef VRL_HAVE_HOOKING
	if (SourceHook::ISourceHook* host = m_HookHost.Face())
	{
		shVersion = host->GetIfaceVersion();
		shImpl = host->GetImplVersion();
	}
#endif
}

void CSrcSmmHost::AddListener(ISmmPlugin* object, IMetamodListener* listener)
{
	Plugin* plugin = Find(object);
	if (!plugin || !listener)
	{
		m_pSim->Error("AddListener for a plugin the host does not know");
		return;
	}
	plugin->Listeners.push_back(listener);
}

void* CSrcSmmHost::MetaFactory(const char* iface, int* ret, PluginId* id)
{
	void* object = nullptr;
#ifdef VRL_HAVE_HOOKING
	// The SourceHook interface is the one name served here; other names give null and
	// IFACE_FAILED.
	if (iface && strcmp(iface, MMIFACE_SOURCEHOOK) == 0)
		object = m_HookHost.Face();
#endif
	if (ret)
		*ret = object ? IFACE_OK : IFACE_FAILED;
	if (id)
		*id = 0;
	return object;
}

int CSrcSmmHost::FormatIface(char* iface, unsigned int maxlength)
{
	return 0;
}

void* CSrcSmmHost::InterfaceSearch(CreateInterfaceFn fn, const char* iface, int max, int* ret)
{
	void* object = VInterfaceMatch(fn, iface, 0);
	if (ret)
		*ret = object ? IFACE_OK : IFACE_FAILED;
	return object;
}

const char* CSrcSmmHost::GetBaseDir()
{
	return "cstrike";
}

size_t CSrcSmmHost::PathFormat(char* buffer, size_t len, const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	size_t written = FormatArgs(buffer, len, fmt, args);
	va_end(args);
	return written;
}

void CSrcSmmHost::ClientConPrintf(edict_t* client, const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	std::string text = FormatV(fmt, args);
	va_end(args);
	m_pSim->Engine()->ClientPrintf(client, text.c_str());
}

// The name's three-digit version and upward to 999: from the version in
// the name (min -1), from 001 (min 0), or from min.
void* CSrcSmmHost::VInterfaceMatch(CreateInterfaceFn fn, const char* iface, int min)
{
	if (!fn || !iface)
		return nullptr;
	size_t length = strlen(iface);
	bool versioned = length >= 3;
	// The last three characters must all be digits. A name shorter than that skips the loop with
	// versioned already false.
	for (size_t i = length >= 3 ? length - 3 : 0; versioned && i < length; i++)
		versioned = iface[i] >= '0' && iface[i] <= '9';
	// A name without a version is asked for once as it stands, and min plays no part.
	if (!versioned)
		return fn(iface, nullptr);
	std::string base(iface, length - 3);
	int start = min == -1 ? atoi(iface + length - 3) : (min == 0 ? 1 : min);
	// The first version served wins, so the result is the lowest one from start on, not the
	// newest. With Foo003 and min -1 the names tried are Foo003, Foo004 and so on.
	for (int version = start; version <= 999; version++)
	{
		char name[256];
		snprintf(name, sizeof(name), "%s%03d", base.c_str(), version);
		void* object = fn(name, nullptr);
		if (object)
			return object;
	}
	return nullptr;
}

void CSrcSmmHost::EnableVSPListener()
{
	// Once the host listens there is nothing left to ask for, so a late request is ignored.
	if (!m_bListening)
		m_bPendingListen = true;
}

IServerPluginCallbacks* CSrcSmmHost::GetVSPInfo(int* version)
{
	if (version)
		*version = m_bListening ? 2 : 0;
	return m_bListening ? &m_Vsp : nullptr;
}

size_t CSrcSmmHost::Format(char* buffer, size_t maxlength, const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	size_t written = FormatArgs(buffer, maxlength, fmt, args);
	va_end(args);
	return written;
}

size_t CSrcSmmHost::FormatArgs(char* buffer, size_t maxlength, const char* fmt, va_list ap)
{
	if (!buffer || maxlength == 0)
		return 0;
	int written = vsnprintf(buffer, maxlength, fmt ? fmt : "", ap);
	if (written < 0)
	{
		buffer[0] = '\0';
		return 0;
	}
	// vsnprintf returns the length the whole text would need, while callers get what was written:
	// 10 characters into a buffer of 8 give 7.
	return static_cast<size_t>(written) >= maxlength ? maxlength - 1 : static_cast<size_t>(written);
}
