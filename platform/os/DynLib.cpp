#include "DynLib.h"
#include "OldGlibcSymbols.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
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
