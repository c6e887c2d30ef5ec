/*
 * Wraps the system loader and answers which loaded module an address belongs to. Both module tests
 * go through InModuleOf, which resolves the address and the anchor separately and compares the
 * modules found: by allocation base on Windows, by program header table elsewhere. If either
 * lookup fails, the answer is false.
 */
#include "DynLib.h"
#include "OldGlibcSymbols.h"

#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

void* VrlDlOpen(const char* path)
{
#ifdef _WIN32
	return reinterpret_cast<void*>(LoadLibraryA(path));
#else
	return dlopen(path, RTLD_NOW);
#endif
}

void* VrlDlSym(void* lib, const char* name)
{
	if (!lib)
		return nullptr;
#ifdef _WIN32
	return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
#else
	return dlsym(lib, name);
#endif
}

void VrlDlClose(void* lib)
{
	if (!lib)
		return;
#ifdef _WIN32
	FreeLibrary(static_cast<HMODULE>(lib));
#else
	dlclose(lib);
#endif
}

#ifdef _WIN32
// The image a committed page belongs to, and whether the page holds code.
static bool ImagePage(const void* address, void** image, bool* code)
{
	MEMORY_BASIC_INFORMATION info;
	if (!address || VirtualQuery(address, &info, sizeof(info)) != sizeof(info))
		return false;
	// Heap and stack pages are not of type MEM_IMAGE and drop out here. For an image,
	// AllocationBase is the module's load address, the same for each of its pages.
	if (info.State != MEM_COMMIT || info.Type != MEM_IMAGE)
		return false;
	const DWORD execute = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
	*image = info.AllocationBase;
	*code = (info.Protect & execute) != 0;
	return true;
}

static bool InModuleOf(const void* address, const void* anchor, bool codeOnly)
{
	void* module;
	void* anchorModule;
	bool code;
	bool anchorCode;
	if (!ImagePage(address, &module, &code) || !ImagePage(anchor, &anchorModule, &anchorCode))
		return false;
	return (code || !codeOnly) && module == anchorModule;
}
#else
namespace
{
struct SegmentQuery
{
	uintptr_t uAddress;
	const void* pModule; // the module's program headers, which name it
	bool bCode;
};

int FindSegment(struct dl_phdr_info* info, size_t, void* data)
{
	SegmentQuery* query = static_cast<SegmentQuery*>(data);
	for (int i = 0; i < info->dlpi_phnum; i++)
	{
		const ElfW(Phdr)& segment = info->dlpi_phdr[i];
		if (segment.p_type != PT_LOAD)
			continue;
		uintptr_t start = info->dlpi_addr + segment.p_vaddr;
		// One unsigned comparison checks both ends. With start 0x1000 and size 0x500, 0x1200 gives
		// 0x200 and matches, 0x1500 gives 0x500 and does not, and 0x0F00 wraps to a huge value.
		// p_memsz also covers zero-filled data that is absent from the file.
		if (query->uAddress - start < segment.p_memsz)
		{
			query->pModule = info->dlpi_phdr;
			query->bCode = (segment.p_flags & PF_X) != 0;
			// A nonzero value ends dl_iterate_phdr and becomes its result, which FindModule tests;
			// 0 moves on to the next module.
			return 1;
		}
	}
	return 0;
}

bool FindModule(const void* address, SegmentQuery* query)
{
	query->uAddress = reinterpret_cast<uintptr_t>(address);
	query->pModule = nullptr;
	query->bCode = false;
	return address && dl_iterate_phdr(FindSegment, query) != 0;
}
} // namespace

static bool InModuleOf(const void* address, const void* anchor, bool codeOnly)
{
	SegmentQuery at;
	SegmentQuery home;
	if (!FindModule(address, &at) || !FindModule(anchor, &home))
		return false;
	return (at.bCode || !codeOnly) && at.pModule == home.pModule;
}
#endif

bool VrlIsInModule(const void* address, const void* anchor)
{
	return InModuleOf(address, anchor, false);
}

bool VrlIsCodeOfModule(const void* address, const void* anchor)
{
	return InModuleOf(address, anchor, true);
}
