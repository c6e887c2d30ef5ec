// The engine's server-plugin loader, and what the simulator knows of the
// libraries it opened and closed: a library's address ranges are kept
// after it is closed, so that anything still pointing into it is found.

#include "SrcSimParts.h"
#include "SrcSmmHost.h"

#include <dlfcn.h>
#include <link.h>
#include <string.h>

namespace
{
// Carries the search through dl_iterate_phdr: uBase goes in, Ranges comes out.
struct RangeSearch
{
	ElfW(Addr) uBase;
	std::vector<std::pair<uintptr_t, uintptr_t>> Ranges;
};

int CollectRanges(struct dl_phdr_info* info, size_t, void* data)
{
	RangeSearch* search = static_cast<RangeSearch*>(data);
	// Returning 0 goes on to the next loaded object, and the 1 at the end stops the walk.
	if (info->dlpi_addr != search->uBase || !search->Ranges.empty())
		return 0;
	for (int i = 0; i < info->dlpi_phnum; i++)
	{
		const ElfW(Phdr)& header = info->dlpi_phdr[i];
		// Only PT_LOAD segments are mapped into memory.
		if (header.p_type != PT_LOAD)
			continue;
		uintptr_t start = info->dlpi_addr + header.p_vaddr;
		// The end is exclusive: base 0x10000, p_vaddr 0x1000 and p_memsz 0x500 give 0x11000 up to
		// but not including 0x11500. p_memsz also covers zero-filled data that is not in the file.
		search->Ranges.emplace_back(start, start + header.p_memsz);
	}
	return 1;
}

// The library must still be open, since both the handle and its link map are read. Gives an empty
// list when dlinfo fails.
std::vector<std::pair<uintptr_t, uintptr_t>> RangesOf(void* library)
{
	RangeSearch search;
	struct link_map* map = nullptr;
	if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map)
		return search.Ranges;
	search.uBase = map->l_addr;
	dl_iterate_phdr(CollectRanges, &search);
	return search.Ranges;
}
} // namespace

void* CSourceSim::OpenLibrary(const std::string& path, std::string* error)
{
	// Held already by another (a host that opened it itself): it stays
	// when the simulator closes its own handle.
	void* before = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
	// RTLD_NOLOAD finds a library only if it is loaded already. It is foreign when the simulator
	// has no open count for it, so someone else loaded it.
	bool foreign = before && !m_OpenCounts.count(before);
	// The probe took a reference of its own, which has to be given back or the library could never
	// be unloaded.
	if (before)
		dlclose(before);
	// For a library already loaded, dlopen returns the same handle, which is why the handle can
	// serve as the key of the counts.
	void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!library)
	{
		const char* text = dlerror();
		*error = text ? text : "cannot open";
		return nullptr;
	}
	// Tested before the count goes up, so only the simulator's first open can mark the library as
	// held elsewhere.
	if (foreign && !m_OpenCounts.count(library))
		m_ForeignHeld.insert(library);
	m_OpenCounts[library]++;
	// Memory in use again is no longer freed.
	for (const auto& range : RangesOf(library))
		EraseIf(m_FreedRanges, [&](const Range& freed) { return freed.uStart < range.second && range.first < freed.uEnd; });
	return library;
}

void CSourceSim::CloseLibrary(void* library, const std::string& what)
{
	// Opened again by the other loader, the library rightly stays.
	auto held = m_OpenCounts.find(library);
	// After two opens, the first close takes the count from 2 to 1 and only drops a reference. The
	// second takes it to 0 and goes on to the checks below.
	if (held != m_OpenCounts.end() && --held->second > 0)
	{
		dlclose(library);
		return;
	}
	if (held != m_OpenCounts.end())
		m_OpenCounts.erase(held);
	// The other holder keeps the library mapped, so its ranges are not noted as freed and nothing
	// is searched for.
	if (m_ForeignHeld.erase(library))
	{
		dlclose(library);
		return;
	}
	// Ranges and path are taken before dlclose, after which the handle and the link map may be
	// gone. The path is copied for the same reason.
	std::vector<std::pair<uintptr_t, uintptr_t>> ranges = RangesOf(library);
	struct link_map* map = nullptr;
	std::string path;
	if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
		path = map->l_name;
	dlclose(library);
	if (!path.empty())
	{
		// Asks whether the library is still there without loading it again. A hit takes a
		// reference, which is given back below.
		void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
		if (still)
		{
			Error(what + " stayed loaded after it was closed (its state lives on)");
			dlclose(still);
		}
	}
	// Has to come before the three calls below, as they find leftovers by asking InFreed. Ranges
	// of a library that stayed loaded are added too, but InFreed does not count them while dladdr
	// still finds it.
	for (const auto& range : ranges)
		m_FreedRanges.push_back(Range{range.first, range.second});
	m_pCvar->MarkFreed(what);
	m_pEvents->MarkFreed(what);
	ScanForLeftHooks(what);
}

bool CSourceSim::InFreed(const void* address) const
{
	uintptr_t at = reinterpret_cast<uintptr_t>(address);
	for (const Range& range : m_FreedRanges)
	{
		if (at < range.uStart || at >= range.uEnd)
			continue;
		// A library a host opened since lies there now.
		Dl_info info;
		// dladdr succeeds when some loaded object covers the address, and then the memory is in
		// use even though the range is still listed.
		return !(dladdr(address, &info) && info.dli_fbase);
	}
	return false;
}

bool CSourceSim::SlotInFreed(const void* object, int slot) const
{
	// With nothing unloaded there is nothing to find, and the object is not read.
	if (!object || m_FreedRanges.empty())
		return false;
	const void* const* table = static_cast<const void* const*>(VTableOf(object));
	// The last test catches a hook: the object and its vtable can be in live memory while one slot
	// was redirected into a library that is gone.
	return InFreed(object) || InFreed(table) || InFreed(table[slot]);
}

// To be asked before a call through the given slot: true means go ahead, false means a fault was
// recorded and the call must be skipped.
bool CSourceSim::CallOk(const void* object, int slot, const char* what)
{
	if (!SlotInFreed(object, slot))
		return true;
	Error(std::string("call through a freed plugin: ") + what);
	return false;
}

// A vtable entry that leads into an unloaded library is a hook its owner
// left behind.
void CSourceSim::ScanForLeftHooks(const std::string& what)
{
	ScanVTables([&](const void* at) { return InFreed(at); }, "a hook left by " + what);
}

// Right after a plugin's own Unload, before its host or its library cleans
// up: nothing the engine, the game or the host calls may lead into it.
void CSourceSim::CheckUnloaded(void* library, const std::string& what)
{
	// The library is still open at this point, so its ranges are not in the freed list and are
	// tested directly.
	std::vector<std::pair<uintptr_t, uintptr_t>> ranges = RangesOf(library);
	ScanVTables(
		[&](const void* at) {
			uintptr_t address = reinterpret_cast<uintptr_t>(at);
			for (const auto& range : ranges)
				if (address >= range.first && address < range.second)
					return true;
			return false;
		},
		what + " kept a hook after its Unload");
}

// Walks the vtables below and records one fault for each slot whose target the predicate accepts.
void CSourceSim::ScanVTables(const std::function<bool(const void*)>& inPlugin, const std::string& fault)
{
	struct Table
	{
		const char* pszName;
		const void* const* pTable;
		// A vtable does not carry its own length, so this must not exceed the real number of slots
		// or the scan reads past the table.
		int iSlots;
	};
	auto tableOf = [](const void* object) {
		// An object that does not exist gives a null table, which the loop skips.
		return object ? static_cast<const void* const*>(VTableOf(object)) : nullptr;
	};
	const Table tables[] = {
		{ "the game's ServerGameDLL", tableOf(m_pGame), 35 },
		{ "the game's ServerGameClients", tableOf(m_pClients), 6 },
		{ "the game's ServerGameEnts", tableOf(m_pEnts), 8 },
		{ "the game's entities", m_pControl ? m_pControl->GetEntityVTable() : nullptr, SRC_ENT_SLOT_EYEPOSITION + 1 },
		{ "the host's server-plugin object", tableOf(HostVsp()), 18 },
		{ "the engine's VEngineServer", tableOf(static_cast<IVEngineServer*>(m_pEngineServer.get())), 111 },
		{ "the engine's console", tableOf(static_cast<ICvar*>(m_pCvar.get())), 28 },
	};
	for (const Table& table : tables)
	{
		if (!table.pTable)
			continue;
		for (int slot = 0; slot < table.iSlots; slot++)
			if (inPlugin(table.pTable[slot]))
				Error(fault + " on " + table.pszName + ", slot " + std::to_string(slot));
	}
}

bool CSourceSim::LoadServerPlugin(const std::string& path)
{
	if (!IsLoaded())
		return false;
	std::string error;
	void* library = OpenLibrary(path, &error);
	if (!library)
	{
		m_strError = "plugin: " + error;
		Print("Failed to load plugin \"" + path + "\": " + error + "\n");
		return false;
	}
	// A library without this export leaves factory null and ends in the same failure as one that
	// lacks the interface.
	CreateInterfaceFn factory = reinterpret_cast<CreateInterfaceFn>(dlsym(library, "CreateInterface"));
	IServerPluginCallbacks* callbacks = nullptr;
	if (factory)
		callbacks = static_cast<IServerPluginCallbacks*>(factory(INTERFACEVERSION_ISERVERPLUGINCALLBACKS, nullptr));
	if (!callbacks)
	{
		m_strError = "plugin: no " INTERFACEVERSION_ISERVERPLUGINCALLBACKS;
		Print("Failed to load plugin \"" + path + "\": no " INTERFACEVERSION_ISERVERPLUGINCALLBACKS "\n");
		// Without callbacks there is no Unload to call, so the library is just closed.
		CloseLibrary(library, "server plugin \"" + path + "\"");
		return false;
	}
	// Listed before Load runs, so the plugin is already counted during its own Load; a failed Load
	// takes it off again.
	m_Plugins.push_back(PluginEntry{path, library, callbacks, false});
	if (!callbacks->Load(EngineFactory, GameFactory))
	{
		m_strError = "plugin: its Load failed";
		Print("Failed to load plugin \"" + path + "\"\n");
		// The engine drops the refused record, and dropping a record calls
		// its Unload.
		callbacks->Unload();
		// Removed before the library is closed, so that no entry is left with callbacks into
		// unloaded code.
		m_Plugins.pop_back();
		CloseLibrary(library, "server plugin \"" + path + "\"");
		CollectStdout();
		return false;
	}
	CollectStdout();
	return true;
}

bool CSourceSim::UnloadServerPlugin(int index)
{
	// The index counts all entries, including the host's own object. That one has no library and
	// cannot be unloaded here.
	if (index < 0 || index >= static_cast<int>(m_Plugins.size()) || !m_Plugins[index].pLibrary)
		return false;
	// A copy, since erase destroys the entry while its handle and path are still needed.
	PluginEntry entry = m_Plugins[index];
	entry.pCallbacks->Unload();
	// Must stand between Unload and CloseLibrary: the plugin has had its chance to remove its
	// hooks, and its address ranges can still be read.
	CheckUnloaded(entry.pLibrary, "server plugin \"" + entry.strPath + "\"");
	m_Plugins.erase(m_Plugins.begin() + index);
	CloseLibrary(entry.pLibrary, "server plugin \"" + entry.strPath + "\"");
	CollectStdout();
	return true;
}

int CSourceSim::ServerPluginCount() const
{
	int count = 0;
	// The host's own object has no library and is left out.
	for (const PluginEntry& entry : m_Plugins)
		if (entry.pLibrary)
			count++;
	return count;
}

// Gives the first entry with exactly this path, as an index for UnloadServerPlugin, or -1. An
// index goes out of date when an earlier plugin is unloaded.
int CSourceSim::ServerPluginIndex(const std::string& path) const
{
	for (size_t i = 0; i < m_Plugins.size(); i++)
		if (m_Plugins[i].pLibrary && m_Plugins[i].strPath == path)
			return static_cast<int>(i);
	return -1;
}

// The host's own object joins the server plugins; its listeners hear it.
void CSourceSim::EnableHostListening()
{
	IServerPluginCallbacks* vsp = m_pHost->StartListening();
	if (!vsp)
		return;
	// The null library marks the entry as the host's, which keeps it out of the plugin count, the
	// path search and UnloadServerPlugin.
	m_Plugins.push_back(PluginEntry{"metamod", nullptr, vsp, false});
	vsp->Load(EngineFactory, GameFactory);
	m_pHost->NotifyListening();
}

IServerPluginCallbacks* CSourceSim::HostVsp() const
{
	// Null without a host, which ScanVTables takes as a table to skip.
	return m_pHost ? m_pHost->Vsp() : nullptr;
}

SourceMM::ISmmAPI* CSourceSim::MetamodApi() const
{
	return m_pHost.get();
}

int CSourceSim::HostListenerCount() const
{
	return m_pHost ? m_pHost->ListenerCount() : 0;
}

int CSourceSim::LoadMetamodPlugin(const std::string& path)
{
	if (!IsLoaded())
		return 0;
	// When RealMetamod holds, the request takes its own route and m_pHost is not used. Unloading
	// and pausing branch the same way.
	if (RealMetamod())
		return RealMetaLoad(path);
	int id = m_pHost->LoadPlugin(path, &m_strError);
	CollectStdout();
	return id;
}

bool CSourceSim::UnloadMetamodPlugin(int id)
{
	if (RealMetamod())
		return RealMetaUnload(id);
	// There is no IsLoaded test here; the check of m_pHost turns a missing host into false.
	bool done = m_pHost && m_pHost->UnloadPlugin(id);
	CollectStdout();
	return done;
}

bool CSourceSim::PauseMetamodPlugin(int id, bool pause)
{
	if (RealMetamod())
		return RealMetaPause(id, pause);
	// The same call pauses and resumes, as pause says, and the host is given m_strError to report
	// into.
	bool done = m_pHost && m_pHost->PausePlugin(id, pause, &m_strError);
	CollectStdout();
	return done;
}
