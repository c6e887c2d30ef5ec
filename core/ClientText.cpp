/*
 * Turns outside text into bounded printable strings and floats.
 */
#include "ClientText.h"

#include <float.h>
#include <math.h>
#include <stdlib.h>

void VrlCopyPrintable(char* out, int size, const char* in)
{
	if (size < 1)
		return;
	int len = 0;
	if (in)
	{
		for (const char* s = in; *s && len < size - 1; s++)
		{
			// Unsigned, because where char is signed, UTF-8 bytes would be negative and be blanked
			// as below 32.
			unsigned char c = (unsigned char)*s;
			out[len++] = (c < 32 || c == 127) ? ' ' : (char)c;
		}
	}
	out[len] = '\0';
}

float VrlReadFloat(const char* text)
{
	if (!text)
		return 0.0f;
	double v = strtod(text, 0);
	if (v > FLT_MAX)
		return INFINITY;
	if (v < -FLT_MAX)
		return -INFINITY;
	return (float)v;
}
