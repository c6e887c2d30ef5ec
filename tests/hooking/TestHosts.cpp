/*
 * Gives the tests a SourceHook host of either kind behind one interface pointer. The real host's
 * library is opened once through dlopen, its four functions are looked up, and the outcome is kept
 * for the whole process. Creating a host, unloading a plugin and destroying the host then go
 * either to the embedded implementation or through those function pointers.
 */
#include "TestHosts.h"

#include <dlfcn.h>

namespace
{

// The real host's library and its exports, opened at the first use.
struct CRealHostLib
{
	void* (*m_pNew)();
	void (*m_pUnloadPlugin)(void*, int);
	void (*m_pPausePlugin)(void*, int, int);
	void (*m_pDelete)(void*);
};

const CRealHostLib* RealHostLib(std::string* why)
{
#ifdef VRL_REAL_SOURCEHOOK_LIB
	static CRealHostLib s_Lib;
	static std::string s_Why;
	static bool s_bTried;
	// A failed try counts too: later calls return null with the same s_Why instead of opening the
	// library again.
	if (!s_bTried)
	{
		s_bTried = true;
		void* lib = OpenTestLibrary(VRL_REAL_SOURCEHOOK_LIB, &s_Why);
		if (lib)
		{
			s_Lib.m_pNew = reinterpret_cast<void* (*)()>(TestSymbol(lib, "VrlSourceHookNew"));
			s_Lib.m_pUnloadPlugin = reinterpret_cast<void (*)(void*, int)>(TestSymbol(lib, "VrlSourceHookUnloadPlugin"));
			s_Lib.m_pPausePlugin = reinterpret_cast<void (*)(void*, int, int)>(TestSymbol(lib, "VrlSourceHookPausePlugin"));
			s_Lib.m_pDelete = reinterpret_cast<void (*)(void*)>(TestSymbol(lib, "VrlSourceHookDelete"));
			if (!s_Lib.m_pNew || !s_Lib.m_pUnloadPlugin || !s_Lib.m_pPausePlugin || !s_Lib.m_pDelete)
			{
				// m_pNew doubles as the flag for a usable library, so one missing export clears it
				// and callers get null.
				s_Lib.m_pNew = nullptr;
				s_Why = std::string(VRL_REAL_SOURCEHOOK_LIB) + " lacks one of the Vrl* host functions";
			}
		}
	}
	*why = s_Why;
	return s_Lib.m_pNew ? &s_Lib : nullptr;
#else
	*why = "the real SourceHook test host is not built: it needs a 32-bit Linux build and the host's public "
		   "source in VRL_HOSTS_DIR/sourcehook-1.8";
	return nullptr;
#endif
}

} // namespace

bool RealHostIsBuilt()
{
#ifdef VRL_REAL_SOURCEHOOK_LIB
	return true;
#else
	return false;
#endif
}

const char* HostName(HostKind kind)
{
	return kind == HOST_OURS ? "Ours" : "RealSourceHook";
}

void* OpenTestLibrary(const char* path, std::string* why)
{
	void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (!lib)
	{
		const char* error = dlerror();
		*why = std::string("cannot open ") + path + ": " + (error ? error : "?");
	}
	return lib;
}

void* TestSymbol(void* library, const char* name)
{
	return dlsym(library, name);
}

CTestHost* CTestHost::New(HostKind kind, std::string* why)
{
	const CRealHostLib* lib = nullptr;
	// Our host needs no library: lib stays null, *why is untouched and m_pFace keeps pointing at
	// m_Ours.
	if (kind == HOST_REAL && !(lib = RealHostLib(why)))
		return nullptr;
	CTestHost* host = new CTestHost(kind);
	if (lib)
		host->m_pFace = static_cast<SourceHook::ISourceHook*>(lib->m_pNew());
	return host;
}

CTestHost::~CTestHost()
{
	std::string why;
	// RealHostLib cannot give null here, since New makes a HOST_REAL object only after it
	// succeeded.
	if (m_Kind == HOST_REAL)
		RealHostLib(&why)->m_pDelete(m_pFace);
}

void CTestHost::UnloadPlugin(SourceHook::Plugin plug)
{
	std::string why;
	if (m_Kind == HOST_OURS)
		m_Ours.UnloadPlugin(plug);
	else
		RealHostLib(&why)->m_pUnloadPlugin(m_pFace, plug);
}
