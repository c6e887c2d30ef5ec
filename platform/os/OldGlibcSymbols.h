#ifndef VRL_OLD_GLIBC_SYMBOLS_H
#define VRL_OLD_GLIBC_SYMBOLS_H

// Binds the C library calls whose default version is recent to the version
// that every 32-bit x86 glibc has had since 2.1, so that a library built on
// a new distribution still loads on an old server. The old versions behave
// the same for the way they are called here (dlopen, dlsym, dlclose live in
// libdl before glibc 2.34 and in libc after it; fcntl's old entry differs
// only for the 64-bit lock commands, which are not used).
// Include it in every file that calls one of them.
#if defined(__linux__) && defined(__i386__)
#include <features.h>
#if defined(__GLIBC__)
__asm__(".symver dlopen,dlopen@GLIBC_2.1");
__asm__(".symver dlsym,dlsym@GLIBC_2.0");
__asm__(".symver dlclose,dlclose@GLIBC_2.0");
__asm__(".symver fcntl,fcntl@GLIBC_2.0");
#endif
#endif

#endif
