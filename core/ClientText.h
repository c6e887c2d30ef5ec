#ifndef VRL_CLIENTTEXT_H
#define VRL_CLIENTTEXT_H

// Reading text that comes from outside: client answers, names and command
// arguments.

// Copies in into out (size bytes, NUL included), cut to fit, with every
// control character (below 32, and 127) replaced by a blank, so that the
// text cannot start another line or move the cursor of a chat or console
// line. Bytes from 128 up (UTF-8) stay.
void VrlCopyPrintable(char* out, int size, const char* in);

// A decimal number as strtod reads it (the longest leading part that forms
// one; 0 without one), narrowed to a float without an undefined conversion:
// magnitudes beyond the float range become infinities, as the hardware's
// conversion gives.
float VrlReadFloat(const char* text);

#endif
