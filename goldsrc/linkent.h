#ifndef VRL_LINKENT_H
#define VRL_LINKENT_H

// Entity export forwarding: the engine creates an entity by calling the
// game library's export named after its class, and since the engine loads
// us in place of the game library, every known class name is exported here
// and passed on to the real library's function of the same name.

struct entvars_t;

#ifdef _WIN32
#define VRL_LINKENT_CDECL __cdecl
#define VRL_LINKENT_VISIBLE
#else
#define VRL_LINKENT_CDECL
#define VRL_LINKENT_VISIBLE __attribute__((visibility("default")))
#endif

// An entity class function of the game library; the caller pops the argument.
typedef void(VRL_LINKENT_CDECL* ENTITY_FN)(entvars_t* pev);

// The real game library, opened by GiveFnptrsToDll; null when none opened.
// It must never be the shim itself, or a lookup would find the asking export.
extern void* dlh;

// Resolves name in dlh on the first call and remembers the answer for good:
// a found function is called with pev on every call, a missing one (or no
// library at the first call) makes every call a no-op, without a retry.
void do_link_ent(ENTITY_FN* pfnEntity, int* missing, const char* name, entvars_t* pev);

// One export per class name, each with its own cache. On Windows the
// module-definition file exports it; elsewhere default visibility does.
#define VRL_LINKENT_EXPORT(name)                                               \
	extern "C" VRL_LINKENT_VISIBLE void VRL_LINKENT_CDECL name(entvars_t* pev) \
	{                                                                          \
		static ENTITY_FN pfnEntity;                                            \
		static int missing;                                                    \
		do_link_ent(&pfnEntity, &missing, #name, pev);                         \
	}

#endif
