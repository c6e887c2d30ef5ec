// Another plugin in the same server: its hook managers are the real host's
// header macros, compiled from the host's public source. It hooks the
// stand-in game class's put-in-server and sum methods and writes what its
// handlers see into the test's log. Only the functions below are exported.

#include "GameThing.h"

#include <stdarg.h>
#include <stdio.h>

#include <sourcehook.h>

SourceHook::ISourceHook* g_SHPtr;
SourceHook::Plugin g_PLID;

// At namespace scope, as a plugin declares them: in an anonymous namespace
// the compiler would know every delegate class of the hook and call the
// host's other delegates (our plugin's) as this one's own.
SH_DECL_HOOK2_void(CGameThing, PutInServer, SH_NOATTRIB, 0, int, const char*);
SH_DECL_HOOK2(CGameThing, Sum, SH_NOATTRIB, 0, int, int, int);

namespace
{

void (*g_pLog)(const char*);
META_RES g_Result = MRES_IGNORED;
int g_iValue;
bool g_bRecall;

__attribute__((format(printf, 1, 2))) void Logf(const char* format, ...)
{
	char text[128];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	if (g_pLog)
		g_pLog(text);
}

int Me()
{
	return META_IFACEPTR(CGameThing)->m_iId;
}

void PrePutIn(int client, const char* name)
{
	Logf("nb pre put %d %s prev %d@%d", client, name, (int)META_RESULT_PREVIOUS, Me());
	RETURN_META(g_Result);
}

void PostPutIn(int client, const char* name)
{
	Logf("nb post put %d %s prev %d status %d@%d", client, name, (int)META_RESULT_PREVIOUS, (int)META_RESULT_STATUS,
		Me());
	RETURN_META(g_Result);
}

int PreSum(int a, int b)
{
	Logf("nb pre sum %d %d prev %d@%d", a, b, (int)META_RESULT_PREVIOUS, Me());
	RETURN_META_VALUE(g_Result, g_iValue);
}

int PostSum(int a, int b)
{
	Logf("nb post sum %d %d orig %d@%d", a, b, META_RESULT_ORIG_RET(int), Me());
	// Calls the method again with other arguments: the rest of the post
	// handlers run in that call, which returns what this one would have.
	if (g_bRecall)
		RETURN_META_VALUE_NEWPARAMS(MRES_IGNORED, 0, &CGameThing::Sum, (a + 10, b + 10));
	RETURN_META_VALUE(g_Result, g_iValue);
}

} // namespace

#define VRL_EXPORT extern "C" __attribute__((visibility("default")))

VRL_EXPORT void VrlNeighbourStart(void* sh, int plugin, void (*log)(const char*))
{
	g_SHPtr = static_cast<SourceHook::ISourceHook*>(sh);
	g_PLID = plugin;
	g_pLog = log;
	g_Result = MRES_IGNORED;
	g_iValue = 0;
	g_bRecall = false;
}

// What the handlers give from now on: their result, and the value the sum
// handlers return; recall non-zero makes the post sum handler call again.
VRL_EXPORT void VrlNeighbourBehave(int result, int value, int recall)
{
	g_Result = static_cast<META_RES>(result);
	g_iValue = value;
	g_bRecall = recall != 0;
}

VRL_EXPORT int VrlNeighbourAddPutIn(void* thing, int post)
{
	return SH_ADD_HOOK(CGameThing, PutInServer, static_cast<CGameThing*>(thing),
		SH_STATIC(post ? &PostPutIn : &PrePutIn), post != 0);
}

VRL_EXPORT int VrlNeighbourRemovePutIn(void* thing, int post)
{
	return SH_REMOVE_HOOK(CGameThing, PutInServer, static_cast<CGameThing*>(thing),
		SH_STATIC(post ? &PostPutIn : &PrePutIn), post != 0);
}

VRL_EXPORT int VrlNeighbourAddSum(void* thing, int post)
{
	return SH_ADD_HOOK(CGameThing, Sum, static_cast<CGameThing*>(thing), SH_STATIC(post ? &PostSum : &PreSum), post != 0);
}

VRL_EXPORT int VrlNeighbourRemoveSum(void* thing, int post)
{
	return SH_REMOVE_HOOK(CGameThing, Sum, static_cast<CGameThing*>(thing), SH_STATIC(post ? &PostSum : &PreSum), post != 0);
}
