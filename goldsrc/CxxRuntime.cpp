// The one piece of the C++ runtime the library needs beyond what the linker
// takes from the static libstdc++: abstract classes' vtables refer to this
// for their pure slots. Calling one is a bug; stop there instead of jumping
// through a null pointer.

#include <stdlib.h>

extern "C" void __cxa_pure_virtual()
{
	abort();
}
