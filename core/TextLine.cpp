/*
 * Formats text into fixed-size buffers, cutting what does not fit; a console line passes through
 * VrlFormat and VrlEndLine before it is printed.
 */
#include "TextLine.h"

#include <stdio.h>
#include <string.h>

int VrlFormat(char* buf, const char* fmt, va_list ap)
{
	int n = vsnprintf(buf, VRL_TEXT_SIZE, fmt, ap);
	if (n < 0)
	{
		buf[0] = '\0';
		return 0;
	}
	// vsnprintf returns the uncut length, so a 200-character text has to be counted as the 127
	// characters kept.
	return n < VRL_TEXT_SIZE ? n : VRL_TEXT_SIZE - 1;
}

int VrlEndLine(char* buf, int len)
{
	if (len <= VRL_TEXT_SIZE - 3)
	{
		buf[len++] = '\n';
		buf[len] = '\0';
	}
	else
		buf[len - 1] = '\n';
	return len;
}

int VrlFormatLine(char* buf, const char* fmt, va_list ap)
{
	return VrlEndLine(buf, VrlFormat(buf, fmt, ap));
}

void VrlPrintLine(VrlPrintFn print, const char* fmt, va_list ap)
{
	char buf[VRL_TEXT_SIZE];
	VrlFormatLine(buf, fmt, ap);
	print(buf);
}

void VrlPrintLog(VrlPrintFn print, const char* fmt, va_list ap)
{
	static char buf[VRL_LOG_SIZE];
	if (vsnprintf(buf, sizeof(buf), fmt, ap) < 0)
		buf[0] = '\0';
	print(buf);
}
