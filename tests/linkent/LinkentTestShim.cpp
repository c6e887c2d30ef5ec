// The rest of a shim around the generated entity exports: the game library
// handle, a lookup that reports to the test's probe, and inert entry points
// so that the export table has the shape of the real one.

#include "DynLib.h"
#include "LinkentTestProbe.h"
#include "linkent.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

void* dlh;

static LinkentProbe* s_pProbe;

void* VrlDlSym(void* lib, const char* name)
{
	if (s_pProbe)
		s_pProbe->OnLookup(lib, name);
	if (!lib)
		return nullptr;
#ifdef _WIN32
	return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
#else
	return dlsym(lib, name);
#endif
}

extern "C" LINKENT_TEST_VISIBLE void LINKENT_TEST_STDCALL GiveFnptrsToDll(void* pGameLibrary, LinkentProbe* pProbe)
{
	dlh = pGameLibrary;
	s_pProbe = pProbe;
}

#define LINKENT_TEST_TABLE_GETTER(name)                                                       \
	extern "C" LINKENT_TEST_VISIBLE int LINKENT_TEST_CDECL name(void* pTable, void* pVersion) \
	{                                                                                         \
		return 0;                                                                             \
	}

LINKENT_TEST_TABLE_GETTER(GetNewDLLFunctions)
LINKENT_TEST_TABLE_GETTER(GetEntityAPI)
LINKENT_TEST_TABLE_GETTER(GetEntityAPI2)
LINKENT_TEST_TABLE_GETTER(GetEntityAPI2_Post)
LINKENT_TEST_TABLE_GETTER(GetEngineFunctions)
