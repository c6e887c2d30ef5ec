#ifndef VRL_FORMATCHECK_H
#define VRL_FORMATCHECK_H

// Marks a printf-style operation: argument f is the format, the values
// start at argument a (0 for a va_list). In a member function argument 1 is
// the object. The compiler then checks every call, and with the project's
// warnings a text that is not a literal format is an error. MinGW's own
// printf archetype is the Windows C library's; the operations format with
// the GNU-compatible functions its C++ headers select.
#if defined(__MINGW32__)
#define VRL_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define VRL_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define VRL_PRINTF(f, a)
#endif

#endif
