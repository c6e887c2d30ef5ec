// Libraries the simulator did not open itself (a host's core and the
// plugins it loads): each is recorded while it is loaded, and one that has
// gone since the last look is checked as one the simulator closed.

#include "SrcSimParts.h"

#include <link.h>

namespace
{
struct Loaded
{
	uintptr_t uBase;
	std::string strName;
	std::vector<std::pair<uintptr_t, uintptr_t>> Ranges;
};

int CollectLoaded(struct dl_phdr_info* info, size_t, void* data)
{
	std::vector<Loaded>* all = static_cast<std::vector<Loaded>*>(data);
	if (!info->dlpi_name || !info->dlpi_name[0])
		return 0;
	Loaded loaded;
	loaded.uBase = info->dlpi_addr;
	loaded.strName = info->dlpi_name;
	for (int i = 0; i < info->dlpi_phnum; i++)
	{
		const ElfW(Phdr)& header = info->dlpi_phdr[i];
		if (header.p_type != PT_LOAD)
			continue;
		uintptr_t start = info->dlpi_addr + header.p_vaddr;
		loaded.Ranges.emplace_back(start, start + header.p_memsz);
	}
	all->push_back(loaded);
	return 0;
}
} // namespace

void CSourceSim::WatchLibraries()
{
	std::vector<Loaded> now;
	dl_iterate_phdr(CollectLoaded, &now);
	std::map<uintptr_t, Watched> current;
	for (const Loaded& loaded : now)
	{
		Watched& watched = current[loaded.uBase];
		watched.strName = loaded.strName;
		for (const auto& range : loaded.Ranges)
			watched.Ranges.push_back(Range{range.first, range.second});
		// A library loaded where a freed one was: that memory is in use again.
		if (!m_Watched.count(loaded.uBase))
			for (const auto& range : loaded.Ranges)
				EraseIf(m_FreedRanges, [&](const Range& freed) { return freed.uStart < range.second && range.first < freed.uEnd; });
	}
	for (const auto& seen : m_Watched)
	{
		if (current.count(seen.first))
			continue;
		// The simulator's own closes have been checked already.
		bool known = false;
		for (const Range& range : seen.second.Ranges)
			known = known || InFreed(reinterpret_cast<const void*>(range.uStart));
		if (known || seen.second.Ranges.empty())
			continue;
		for (const Range& range : seen.second.Ranges)
		{
			bool reused = false;
			for (const auto& other : current)
				for (const Range& used : other.second.Ranges)
					reused = reused || (used.uStart < range.uEnd && range.uStart < used.uEnd);
			if (!reused)
				m_FreedRanges.push_back(range);
		}
		std::string what = "library \"" + seen.second.strName + "\" (closed by its host)";
		m_pCvar->MarkFreed(what);
		m_pEvents->MarkFreed(what);
		ScanForLeftHooks(what);
	}
	m_Watched.swap(current);
}
