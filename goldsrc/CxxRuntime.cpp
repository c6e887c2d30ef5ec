// The one C++ runtime function the library has to bring itself: abstract
// classes' vtables refer to it for their pure slots, and the static runtime
// leaves it unresolved. Calling one is a bug; stop there instead of jumping
// through a null pointer.

#include <stdlib.h>

extern "C" void __cxa_pure_virtual()
{
	abort();
}
