#ifndef VRL_TIER0_DBG_H
#define VRL_TIER0_DBG_H

// What the engine's tier0 library exports for console output and time, as
// its stand-in "libtier0.so" offers it. Every message goes to the output
// function the engine installed (SpewOutputFunc), else to stdout.

#include "src_types.h"

enum SpewType_t
{
	SPEW_MESSAGE = 0,
	SPEW_WARNING,
	SPEW_ASSERT,
	SPEW_ERROR,
	SPEW_LOG,
};

enum SpewRetval_t
{
	SPEW_DEBUGGER = 0,
	SPEW_CONTINUE,
	SPEW_ABORT,
};

typedef SpewRetval_t (*SpewOutputFunc_t)(SpewType_t type, const char* message);

struct Color
{
	unsigned char _color[4];
};

SRC_EXPORT void SpewOutputFunc(SpewOutputFunc_t func);
SRC_EXPORT void Msg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
SRC_EXPORT void Warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
SRC_EXPORT void Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
SRC_EXPORT void DevMsg(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
SRC_EXPORT void DevWarning(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
SRC_EXPORT void ConMsg(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
SRC_EXPORT void ConColorMsg(int level, const Color& color, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
SRC_EXPORT double Plat_FloatTime();
SRC_EXPORT unsigned long Plat_MSTime();

#endif
