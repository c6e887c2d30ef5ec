// atoi by the C library's rules: leading white space, an optional sign,
// then decimal digits up to the first other character; 0 without digits.

#include "CrtName.h"

extern "C" int VRL_CRT(isspace)(int c);

extern "C" int VRL_CRT(atoi)(const char* s)
{
	while (VRL_CRT(isspace)(static_cast<unsigned char>(*s)))
		s++;
	bool negative = false;
	if (*s == '+' || *s == '-')
		negative = *s++ == '-';
	// Unsigned arithmetic: a value beyond int wraps instead of overflowing.
	unsigned int value = 0;
	for (; *s >= '0' && *s <= '9'; s++)
		value = value * 10u + static_cast<unsigned int>(*s - '0');
	return static_cast<int>(negative ? 0u - value : value);
}
