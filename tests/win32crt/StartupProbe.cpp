// A library linked like the shipped Windows libraries (no C runtime DLL):
// its static object and its atexit handler tell the test, through a log the
// test hands in, that the start-up ran them and in which order.

#include <stdlib.h>
#include <windows.h>

namespace
{
int* g_pLog;      // where the events at unload go; set by the test
int g_iLogged;
int g_iConstructed;

void Log(int event)
{
	if (g_pLog)
		g_pLog[g_iLogged++] = event;
}

struct CProbe
{
	CProbe() { g_iConstructed++; }
	~CProbe() { Log(2); }
};

CProbe g_Probe;

void __cdecl AtExit()
{
	Log(1);
}
} // namespace

extern "C" __declspec(dllexport) int probe_constructed()
{
	return g_iConstructed;
}

// Registers the atexit handler (after the static object's destructor) and
// the log that the unload writes.
extern "C" __declspec(dllexport) int probe_watch(int* log)
{
	g_pLog = log;
	return atexit(AtExit);
}

// The runtime's abort, which the libraries' operator new calls when the heap
// is exhausted.
extern "C" __declspec(dllexport) void probe_abort()
{
	abort();
}
