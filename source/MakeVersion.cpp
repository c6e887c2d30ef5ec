/*
 * Derives versioned interface names: "Foo004" with 5 keeps "Foo00" and gives "Foo005", with 12 it
 * gives "Foo012".
 */
#include "MakeVersion.h"

#include <stdio.h>
#include <string.h>

void MAKEVERSION(int version, char* out, const char* name)
{
	if (version > 99 || version < 0)
		return;
	size_t keep = strlen(name);
	size_t cut = version >= 10 ? 2 : 1;
	// The subtraction is unsigned, so a name shorter than the cut would wrap.
	keep = keep > cut ? keep - cut : 0;
	sprintf(out, "%.*s%d", static_cast<int>(keep), name, version);
}
