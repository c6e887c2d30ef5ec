// malloc and its family over the process heap: the host's own heap, so that
// no C runtime DLL is needed and nothing stays behind when the library is
// unloaded except what the library itself did not free.

#include "CrtName.h"

#include <windows.h>

extern "C" {

void* VRL_CRT(malloc)(size_t size)
{
	return HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
}

void* VRL_CRT(calloc)(size_t count, size_t size)
{
	// A product beyond the address space is refused, not wrapped around.
	if (size && count > static_cast<size_t>(-1) / size)
		return nullptr;
	size_t total = count * size;
	return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, total ? total : 1);
}

void VRL_CRT(free)(void* p)
{
	if (p)
		HeapFree(GetProcessHeap(), 0, p);
}

// realloc(null, n) is malloc(n); realloc(p, 0) frees p and returns null; a
// failed growth leaves p as it was.
void* VRL_CRT(realloc)(void* p, size_t size)
{
	if (!p)
		return VRL_CRT(malloc)(size);
	if (!size)
	{
		VRL_CRT(free)(p);
		return nullptr;
	}
	return HeapReAlloc(GetProcessHeap(), 0, p, size);
}

} // extern "C"
