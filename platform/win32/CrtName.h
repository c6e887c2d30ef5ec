#ifndef VRL_CRTNAME_H
#define VRL_CRTNAME_H

// The small C runtime of the Windows libraries. Built into a DLL its
// functions carry the C library's own names; built for a test program
// (VRL_CRT_TEST) they carry a prefix, so that the test can hold each of them
// against the C library of the machine it runs on.

#include <stddef.h>

#ifdef VRL_CRT_TEST
#define VRL_CRT(name) vrl_crt_##name
#else
#define VRL_CRT(name) name
#endif

// The C library's calling convention for callbacks (qsort, atexit).
#ifdef _WIN32
#define VRL_CRT_CDECL __cdecl
#else
#define VRL_CRT_CDECL
#endif

#endif
