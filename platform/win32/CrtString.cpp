// Memory and string functions of the small C runtime. Plain byte loops:
// the compiler is told not to turn them back into calls of themselves
// (-fno-builtin, -fno-tree-loop-distribute-patterns).

#include "CrtName.h"

extern "C" {

void* VRL_CRT(memcpy)(void* dst, const void* src, size_t n)
{
	unsigned char* d = static_cast<unsigned char*>(dst);
	const unsigned char* s = static_cast<const unsigned char*>(src);
	while (n--)
		*d++ = *s++;
	return dst;
}

void* VRL_CRT(memmove)(void* dst, const void* src, size_t n)
{
	unsigned char* d = static_cast<unsigned char*>(dst);
	const unsigned char* s = static_cast<const unsigned char*>(src);
	if (d == s || n == 0)
		return dst;
	// Copy backwards when the destination starts inside the source.
	if (d > s && d < s + n)
	{
		d += n;
		s += n;
		while (n--)
			*--d = *--s;
	}
	else
	{
		while (n--)
			*d++ = *s++;
	}
	return dst;
}

void* VRL_CRT(memset)(void* dst, int c, size_t n)
{
	unsigned char* d = static_cast<unsigned char*>(dst);
	while (n--)
		*d++ = static_cast<unsigned char>(c);
	return dst;
}

int VRL_CRT(memcmp)(const void* a, const void* b, size_t n)
{
	const unsigned char* p = static_cast<const unsigned char*>(a);
	const unsigned char* q = static_cast<const unsigned char*>(b);
	for (; n; n--, p++, q++)
		if (*p != *q)
			return *p < *q ? -1 : 1;
	return 0;
}

size_t VRL_CRT(strlen)(const char* s)
{
	const char* p = s;
	while (*p)
		p++;
	return static_cast<size_t>(p - s);
}

// Bytes compare as unsigned char, as the C library does.
int VRL_CRT(strcmp)(const char* a, const char* b)
{
	const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
	const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
	while (*p && *p == *q)
	{
		p++;
		q++;
	}
	return *p == *q ? 0 : (*p < *q ? -1 : 1);
}

int VRL_CRT(strncmp)(const char* a, const char* b, size_t n)
{
	const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
	const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
	for (; n; n--, p++, q++)
	{
		if (*p != *q)
			return *p < *q ? -1 : 1;
		if (!*p)
			return 0;
	}
	return 0;
}

char* VRL_CRT(strchr)(const char* s, int c)
{
	const char ch = static_cast<char>(c);
	for (;; s++)
	{
		if (*s == ch)
			return const_cast<char*>(s);
		if (!*s)
			return nullptr;
	}
}

char* VRL_CRT(strpbrk)(const char* s, const char* accept)
{
	for (; *s; s++)
		if (VRL_CRT(strchr)(accept, static_cast<unsigned char>(*s)))
			return const_cast<char*>(s);
	return nullptr;
}

size_t VRL_CRT(wcslen)(const wchar_t* s)
{
	const wchar_t* p = s;
	while (*p)
		p++;
	return static_cast<size_t>(p - s);
}

} // extern "C"
