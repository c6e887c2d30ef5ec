#ifndef VRL_TEXTLINE_H
#define VRL_TEXTLINE_H

#include "FormatCheck.h"

#include <stdarg.h>

// Every formatted console, command and chat text fits this buffer.
enum { VRL_TEXT_SIZE = 128 };

// Every formatted log text fits this buffer.
enum { VRL_LOG_SIZE = 1024 };

// Where a binding writes a console line or a log text.
typedef void (*VrlPrintFn)(const char* text);

// Formats into buf (VRL_TEXT_SIZE bytes); returns the length kept (<= 127).
VRL_PRINTF(2, 0) int VrlFormat(char* buf, const char* fmt, va_list ap);

// Formats and ends the text with a line end: a text of up to 125 characters
// gets "\n" appended, one of 126 or 127 has its last character replaced.
VRL_PRINTF(2, 0) int VrlFormatLine(char* buf, const char* fmt, va_list ap);

// Applies the line-end rule to an already formatted text of length len.
int VrlEndLine(char* buf, int len);

// A binding's console line: formatted and ended as by VrlFormatLine, then
// handed to print.
VRL_PRINTF(2, 0) void VrlPrintLine(VrlPrintFn print, const char* fmt, va_list ap);

// A binding's log line: formatted into a VRL_LOG_SIZE-byte buffer (empty on
// a format error) and handed to print, which adds the line end.
VRL_PRINTF(2, 0) void VrlPrintLog(VrlPrintFn print, const char* fmt, va_list ap);

#endif
