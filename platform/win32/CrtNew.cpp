// The C++ runtime's allocation operators over malloc. The libraries build
// without exceptions, so a failed allocation cannot throw: it stops the
// process, as an unhandled std::bad_alloc would.

#include <new>
#include <stdlib.h>

namespace
{
void* AllocateOrAbort(size_t size)
{
	void* p = malloc(size ? size : 1);
	if (!p)
		abort();
	return p;
}
} // namespace

void* operator new(size_t size)
{
	return AllocateOrAbort(size);
}

void* operator new[](size_t size)
{
	return AllocateOrAbort(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	return malloc(size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	return malloc(size ? size : 1);
}

void operator delete(void* p) noexcept
{
	free(p);
}

void operator delete[](void* p) noexcept
{
	free(p);
}

void operator delete(void* p, size_t) noexcept
{
	free(p);
}

void operator delete[](void* p, size_t) noexcept
{
	free(p);
}
