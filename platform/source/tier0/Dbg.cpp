#include "Dbg.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static SpewOutputFunc_t s_pSpew = nullptr;
static SpewType_t s_eSpewType = SPEW_MESSAGE;

SRC_EXPORT void SpewOutputFunc(SpewOutputFunc_t func)
{
	s_pSpew = func;
}

static SpewRetval_t Spew(SpewType_t type, const char* fmt, va_list args)
{
	char text[4096];
	vsnprintf(text, sizeof(text), fmt, args);
	if (s_pSpew)
		return s_pSpew(type, text);
	fputs(text, type == SPEW_MESSAGE || type == SPEW_LOG ? stdout : stderr);
	return type == SPEW_ERROR ? SPEW_ABORT : SPEW_CONTINUE;
}

#define VRL_SPEW(type) \
	va_list args; \
	va_start(args, fmt); \
	Spew(type, fmt, args); \
	va_end(args)

SRC_EXPORT void Msg(const char* fmt, ...)
{
	VRL_SPEW(SPEW_MESSAGE);
}

SRC_EXPORT void Warning(const char* fmt, ...)
{
	VRL_SPEW(SPEW_WARNING);
}

// A fatal error ends the process unless the output function says go on.
SRC_EXPORT void Error(const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	SpewRetval_t result = Spew(SPEW_ERROR, fmt, args);
	va_end(args);
	if (result == SPEW_ABORT)
		exit(1);
}

SRC_EXPORT void DevMsg(int level, const char* fmt, ...)
{
	VRL_SPEW(SPEW_MESSAGE);
}

SRC_EXPORT void DevWarning(int level, const char* fmt, ...)
{
	VRL_SPEW(SPEW_WARNING);
}

SRC_EXPORT void ConMsg(int level, const char* fmt, ...)
{
	VRL_SPEW(SPEW_MESSAGE);
}

SRC_EXPORT void ConColorMsg(int level, const Color& color, const char* fmt, ...)
{
	VRL_SPEW(SPEW_MESSAGE);
}

SRC_EXPORT_CXX void DevMsg(const char* fmt, ...)
{
	VRL_SPEW(SPEW_MESSAGE);
}

SRC_EXPORT_CXX void ConMsg(const char* fmt, ...)
{
	VRL_SPEW(SPEW_MESSAGE);
}

SRC_EXPORT_CXX void ConColorMsg(const Color& color, const char* fmt, ...)
{
	VRL_SPEW(SPEW_MESSAGE);
}

SRC_EXPORT void _SpewInfo(SpewType_t type, const char* file, int line)
{
	s_eSpewType = type;
}

SRC_EXPORT SpewRetval_t _SpewMessage(const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	SpewRetval_t result = Spew(s_eSpewType, fmt, args);
	va_end(args);
	s_eSpewType = SPEW_MESSAGE;
	return result;
}

SRC_EXPORT double Plat_FloatTime()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec + now.tv_nsec * 1e-9;
}

SRC_EXPORT unsigned long Plat_MSTime()
{
	return static_cast<unsigned long>(Plat_FloatTime() * 1000.0);
}
