/*
 * Picks the hooking host in Open and routes the plugin calls to it. Without the environment
 * variable the built-in m_Own serves; with it, a library is opened, its functions are looked up
 * and its host is created. Close takes this down in reverse, for a half-finished Open as well as
 * for the destructor.
 */
#include "SrcHookHost.h"

#include <dlfcn.h>
#include <stdlib.h>

bool CSrcHookHost::Open(std::string* error)
{
	const char* path = getenv(VRL_SOURCEHOOK_LIB_VAR);
	if (!path || !path[0])
		return true;
	// Set before anything can fail, so after a failed Open Face gives null instead of falling back
	// to m_Own.
	m_bExternal = true;
	m_strPath = path;
	m_pLibrary = dlopen(path, RTLD_LOCAL | RTLD_NOW);
	if (!m_pLibrary)
	{
		const char* text = dlerror();
		*error = std::string("cannot open ") + path + ": " + (text ? text : "unknown reason");
		return false;
	}
	NewFn create = reinterpret_cast<NewFn>(dlsym(m_pLibrary, "VrlSourceHookNew"));
	m_pfnUnload = reinterpret_cast<UnloadFn>(dlsym(m_pLibrary, "VrlSourceHookUnloadPlugin"));
	m_pfnPause = reinterpret_cast<PauseFn>(dlsym(m_pLibrary, "VrlSourceHookPausePlugin"));
	m_pfnDelete = reinterpret_cast<DeleteFn>(dlsym(m_pLibrary, "VrlSourceHookDelete"));
	const char* missing = !create ? "VrlSourceHookNew"
		: !m_pfnUnload            ? "VrlSourceHookUnloadPlugin"
		: !m_pfnPause             ? "VrlSourceHookPausePlugin"
		: !m_pfnDelete            ? "VrlSourceHookDelete"
								  : nullptr;
	if (missing)
	{
		*error = m_strPath + " lacks " + missing;
		Close();
		return false;
	}
	m_pHost = create();
	if (!m_pHost)
	{
		*error = m_strPath + ": VrlSourceHookNew made no host";
		Close();
		return false;
	}
	return true;
}

CSrcHookHost::~CSrcHookHost()
{
	Close();
}

void CSrcHookHost::Close()
{
	// The host goes before dlclose, since the code that deletes it lies in the library.
	if (m_pHost)
		m_pfnDelete(m_pHost);
	m_pHost = nullptr;
	if (m_pLibrary)
		dlclose(m_pLibrary);
	m_pLibrary = nullptr;
	m_pfnUnload = nullptr;
	m_pfnPause = nullptr;
	m_pfnDelete = nullptr;
}

SourceHook::ISourceHook* CSrcHookHost::Face()
{
	if (!m_bExternal)
		return &m_Own;
	// The void* must have been made from an ISourceHook pointer, as this cast adjusts nothing.
	return static_cast<SourceHook::ISourceHook*>(m_pHost);
}

void CSrcHookHost::UnloadPlugin(int plugin)
{
	if (!m_bExternal)
		m_Own.UnloadPlugin(plugin);
	else if (m_pHost)
		m_pfnUnload(m_pHost, plugin);
}

void CSrcHookHost::PausePlugin(int plugin, bool pause)
{
	if (!m_bExternal)
		m_Own.PausePlugin(plugin, pause);
	else if (m_pHost)
		m_pfnPause(m_pHost, plugin, pause ? 1 : 0);
}
