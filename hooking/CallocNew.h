#ifndef VRL_CALLOCNEW_H
#define VRL_CALLOCNEW_H

// Builds and destroys the hooking library's objects in calloc'd memory, so
// that no allocation failure throws.

#include <new>
#include <stdlib.h>

namespace SourceHook
{

// Null when the memory cannot be had.
template <class T, class... Args>
T* VrlCallocNew(Args... args)
{
	void* mem = calloc(1, sizeof(T));
	return mem ? new (mem) T(args...) : nullptr;
}

template <class T>
void VrlCallocDelete(T* obj)
{
	obj->~T();
	free(obj);
}

} // namespace SourceHook

#endif
