#ifndef VRL_SRCHOOKHOST_H
#define VRL_SRCHOOKHOST_H

// The hooking host the Metamod:Source stand-in hands its plugins as
// "ISourceHook": our own CSourceHookImpl, or, when the environment variable
// VRL_SOURCEHOOK_LIB names a library, the host that library makes. Such a
// library is opened on its own (RTLD_LOCAL) and exports, with C names:
//   void* VrlSourceHookNew()                                 a host instance
//   void  VrlSourceHookUnloadPlugin(void* host, int plugin)  the plugin's hooks go
//   void  VrlSourceHookPausePlugin(void* host, int plugin, int pause)
//   void  VrlSourceHookDelete(void* host)

#include "CSourceHookImpl.h"

#include <string>

#define VRL_SOURCEHOOK_LIB_VAR "VRL_SOURCEHOOK_LIB"

class CSrcHookHost
{
public:
	// With the variable set, the named library's host; false with error when
	// it cannot be opened, lacks a function or makes no host.
	bool Open(std::string* error);
	~CSrcHookHost();

	// Null when the library's host could not be made.
	SourceHook::ISourceHook* Face();
	void UnloadPlugin(int plugin);
	void PausePlugin(int plugin, bool pause);
	// The library's path, empty for our own host.
	const std::string& LibraryPath() const { return m_strPath; }

private:
	typedef void* (*NewFn)();
	typedef void (*UnloadFn)(void*, int);
	typedef void (*PauseFn)(void*, int, int);
	typedef void (*DeleteFn)(void*);

	void Close();

	SourceHook::CSourceHookImpl m_Own;
	std::string m_strPath;
	bool m_bExternal = false;
	void* m_pLibrary = nullptr;
	void* m_pHost = nullptr;
	UnloadFn m_pfnUnload = nullptr;
	PauseFn m_pfnPause = nullptr;
	DeleteFn m_pfnDelete = nullptr;
};

#endif
