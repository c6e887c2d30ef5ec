// Character classes of the C locale (the only locale of the runtime).

#include "CrtName.h"

extern "C" {

int VRL_CRT(isspace)(int c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

int VRL_CRT(isupper)(int c)
{
	return c >= 'A' && c <= 'Z';
}

int VRL_CRT(islower)(int c)
{
	return c >= 'a' && c <= 'z';
}

int VRL_CRT(tolower)(int c)
{
	return VRL_CRT(isupper)(c) ? c - 'A' + 'a' : c;
}

#ifndef VRL_CRT_TEST
// MinGW's ctype.h declares tolower as an import of the C runtime DLL, so a
// caller reaches it through an import slot: this is that slot, filled.
int(VRL_CRT_CDECL* _imp__tolower)(int) = tolower;
#endif

} // extern "C"
