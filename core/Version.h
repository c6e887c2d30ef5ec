#ifndef VRL_VERSION_H
#define VRL_VERSION_H

// Compile-time choices of the deliverable being built:
//   VRL_ENGINE_SOURCE  the Source engine build (vorlin_src)
//   VRL_STANDALONE     the GoldSrc game-library shims (vorlin_gs, vorlin_gs_win)

#define VRL_VERSION "1.4.1.2b"
#define VRL_REVISION 1728

#if defined(VRL_STANDALONE)
#define VRL_VERSION_FORMAT "version %s (rev%d) (STANDALONE)\ncompiled %s, %s"
#else
#define VRL_VERSION_FORMAT "version %s (rev%d)\ncompiled %s, %s"
#endif

// The interpolation variable, the most an honest client of the engine can
// have in it (GoldSrc clients keep ex_interp at most 0.1 s; Source's
// cl_interp is bounded to 0.5 s by the client itself) and its default.
#if defined(VRL_ENGINE_SOURCE)
#define VRL_INTERP_CVAR "cl_interp"
#define VRL_INTERP_MAX 0.5f
#else
#define VRL_INTERP_CVAR "ex_interp"
#define VRL_INTERP_MAX 0.1f
#endif
#define VRL_INTERP_DEFAULT 0.1f

#define VRL_AUTHOR_TEXT "Vorlin anti-cheat by the Vorlin developers"
#define VRL_URL_TEXT "https://vorlin.invalid/"

#define VRL_COMMAND_LIST "Commands:\nversion\nauthor\nurl\nshow\ncvars"

#endif
