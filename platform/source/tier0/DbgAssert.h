#ifndef VRL_TIER0_DBGASSERT_H
#define VRL_TIER0_DBGASSERT_H

// The assertion helpers the SDK's prebuilt tier1 calls. A release server
// neither stops nor opens a dialog: the failed assertion's message has
// already gone through _SpewMessage.

#include "src_types.h"

SRC_EXPORT void AssertValidStringPtr(const char* ptr, int maxChars);
SRC_EXPORT void _AssertValidReadPtr(void* ptr, int count);
SRC_EXPORT void _AssertValidWritePtr(void* ptr, int count);
SRC_EXPORT bool ShouldUseNewAssertDialog();
SRC_EXPORT bool DoNewAssertDialog(const char* file, int line, const char* expression);
SRC_EXPORT void _ExitOnFatalAssert(const char* file, int line);

#endif
