#ifndef VRL_BRANCHHINT_H
#define VRL_BRANCHHINT_H

// Which way a test on the transmit check's path nearly always goes, so that
// the usual way runs straight through.
#if defined(__GNUC__)
#define VRL_LIKELY(x) __builtin_expect(!!(x), 1)
#define VRL_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define VRL_LIKELY(x) (x)
#define VRL_UNLIKELY(x) (x)
#endif

#endif
