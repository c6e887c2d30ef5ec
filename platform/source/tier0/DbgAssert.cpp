#include "DbgAssert.h"

#include "Dbg.h"

#include <stdlib.h>

SRC_EXPORT void AssertValidStringPtr(const char* ptr, int)
{
	if (!ptr)
		Warning("Assertion failed: a null text\n");
}

SRC_EXPORT void _AssertValidReadPtr(void* ptr, int)
{
	if (!ptr)
		Warning("Assertion failed: a null pointer to read\n");
}

SRC_EXPORT void _AssertValidWritePtr(void* ptr, int)
{
	if (!ptr)
		Warning("Assertion failed: a null pointer to write\n");
}

SRC_EXPORT bool ShouldUseNewAssertDialog()
{
	return false;
}

SRC_EXPORT bool DoNewAssertDialog(const char*, int, const char*)
{
	return false;
}

SRC_EXPORT void _ExitOnFatalAssert(const char* file, int line)
{
	Msg("Fatal assert failed: %s, line %d.  Application exiting.\n", file ? file : "?", line);
	exit(1);
}
