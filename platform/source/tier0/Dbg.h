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
// The level-less forms carry C++ names, as the engine's tier0 exports them.
#define SRC_EXPORT_CXX __attribute__((visibility("default")))
SRC_EXPORT_CXX void DevMsg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
SRC_EXPORT_CXX void ConMsg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
SRC_EXPORT_CXX void ConColorMsg(const Color& color, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// What the SDK's assertion and spew macros call: the place of the message
// that follows, then the message with that place's kind.
SRC_EXPORT void _SpewInfo(SpewType_t type, const char* file, int line);
SRC_EXPORT SpewRetval_t _SpewMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
SRC_EXPORT double Plat_FloatTime();
SRC_EXPORT unsigned long Plat_MSTime();

#endif
