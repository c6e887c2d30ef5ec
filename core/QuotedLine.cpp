/*
 * Puts outside text into one quoted word of a server command line: the head is formatted first,
 * and its length decides how much filtered text still fits between the quotes.
 */
#include "QuotedLine.h"

#include "TextLine.h"

#include <stdarg.h>
#include <string.h>

bool VrlCopyQuotable(char* out, const char* text, int maxLen, const char* alsoDrop)
{
	int len = 0;
	bool whole = true;
	for (const char* s = text ? text : ""; *s; s++)
	{
		if (*s == '"' || *s == '\r' || *s == '\n' || (alsoDrop && strchr(alsoDrop, *s)))
		{
			whole = false;
			continue;
		}
		if (len >= maxLen)
		{
			whole = false;
			break;
		}
		out[len++] = *s;
	}
	out[len] = '\0';
	return whole;
}

bool VrlQuotedLine(char* line, const char* text, VrlLineEnd end, const char* headFmt, ...)
{
	// The longest line up to its closing quote.
	const int maxLine = end == VRL_END_OWN ? VRL_TEXT_SIZE - 2 : VRL_TEXT_SIZE - 3;
	va_list ap;
	va_start(ap, headFmt);
	int headLen = VrlFormat(line, headFmt, ap);
	va_end(ap);
	if (headLen > maxLine - 2)
	{
		line[0] = '\0';
		return false;
	}
	line[headLen] = '"';
	// A 10-character head under VRL_END_BY_RULE leaves 125 - 10 - 2 = 113 characters of text, so
	// the closing quote is the 125th character.
	bool whole = VrlCopyQuotable(line + headLen + 1, text, maxLine - headLen - 2, 0);
	int len = (int)strlen(line);
	line[len++] = '"';
	if (end == VRL_END_OWN)
		line[len++] = '\n';
	line[len] = '\0';
	return whole;
}
