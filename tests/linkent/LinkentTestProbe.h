#ifndef VRL_LINKENT_TEST_PROBE_H
#define VRL_LINKENT_TEST_PROBE_H

// The channels through which the test shim and the stand-in game library
// report to the test what the forwarder did.

struct entvars_t;

// Handed to the test shim with the game library handle: told every lookup
// the forwarder makes, with the library it asked.
struct LinkentProbe
{
	void (*OnLookup)(void* lib, const char* name);
};

// Handed to the stand-in game library: told every entity call it receives.
typedef void (*LinkentCallRecorder)(const char* name, entvars_t* pev);

#ifdef _WIN32
#define LINKENT_TEST_STDCALL __stdcall
#define LINKENT_TEST_CDECL __cdecl
#define LINKENT_TEST_VISIBLE
#else
#define LINKENT_TEST_STDCALL
#define LINKENT_TEST_CDECL
#define LINKENT_TEST_VISIBLE __attribute__((visibility("default")))
#endif

// The test shim's GiveFnptrsToDll: it stands in for the real loader, so it
// takes the game library handle (null for none) and the probe.
typedef void(LINKENT_TEST_STDCALL* LinkentGiveFn)(void* pGameLibrary, LinkentProbe* pProbe);

#endif
