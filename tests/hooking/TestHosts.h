#ifndef VRL_TESTS_TESTHOSTS_H
#define VRL_TESTS_TESTHOSTS_H

// The hosts the hooking tests run under: our CSourceHookImpl, and the real
// SourceHook built from its public source into a library of its own
// (testhosts/sourcehook), opened with dlopen(RTLD_LOCAL) and reached through
// its four extern "C" functions only.

#include "CSourceHookImpl.h"

#include <string>

enum HostKind
{
	HOST_OURS,
	HOST_REAL,
};

const char* HostName(HostKind kind);

// True when this build made the real host: one that was built must open and
// serve, so a test that cannot have it fails; elsewhere it skips.
bool RealHostIsBuilt();

class CTestHost
{
public:
	// Null when that host cannot be had; why is then in *why.
	static CTestHost* New(HostKind kind, std::string* why);
	~CTestHost();
	CTestHost(const CTestHost&) = delete;
	CTestHost& operator=(const CTestHost&) = delete;

	HostKind Kind() const { return m_Kind; }
	SourceHook::ISourceHook* Face() const { return m_pFace; }
	// What a plugin host does when a plugin goes.
	void UnloadPlugin(SourceHook::Plugin plug);

private:
	explicit CTestHost(HostKind kind) : m_Kind(kind), m_pFace(&m_Ours) {}

	HostKind m_Kind;
	SourceHook::ISourceHook* m_pFace;
	SourceHook::CSourceHookImpl m_Ours; // unused under the real host

};

// A library of the tests opened with dlopen(RTLD_NOW | RTLD_LOCAL) once per
// process and kept open; null (and why) when it is not built or not found.
void* OpenTestLibrary(const char* path, std::string* why);
void* TestSymbol(void* library, const char* name);

#endif
