// qsort and bsearch. qsort is a heap sort: O(n log n) in every case, no
// recursion and no memory of its own; like the C library's, it is not stable.

#include "CrtName.h"

typedef int(VRL_CRT_CDECL* CrtCompare)(const void*, const void*);

namespace
{
void SwapBytes(unsigned char* a, unsigned char* b, size_t size)
{
	while (size--)
	{
		unsigned char t = *a;
		*a++ = *b;
		*b++ = t;
	}
}

// Lets the element at root sink until the heap of count elements holds again.
void SiftDown(unsigned char* base, size_t root, size_t count, size_t size, CrtCompare compare)
{
	for (;;)
	{
		size_t child = 2 * root + 1;
		if (child >= count)
			return;
		if (child + 1 < count && compare(base + child * size, base + (child + 1) * size) < 0)
			child++;
		if (compare(base + root * size, base + child * size) >= 0)
			return;
		SwapBytes(base + root * size, base + child * size, size);
		root = child;
	}
}
} // namespace

extern "C" {

void VRL_CRT(qsort)(void* base, size_t count, size_t size, CrtCompare compare)
{
	if (count < 2 || size == 0)
		return;
	unsigned char* b = static_cast<unsigned char*>(base);
	for (size_t i = count / 2; i-- > 0;)
		SiftDown(b, i, count, size, compare);
	for (size_t end = count - 1; end > 0; end--)
	{
		SwapBytes(b, b + end * size, size);
		SiftDown(b, 0, end, size, compare);
	}
}

void* VRL_CRT(bsearch)(const void* key, const void* base, size_t count, size_t size, CrtCompare compare)
{
	const unsigned char* b = static_cast<const unsigned char*>(base);
	size_t low = 0;
	size_t high = count;
	while (low < high)
	{
		size_t mid = low + (high - low) / 2;
		const unsigned char* element = b + mid * size;
		int order = compare(key, element);
		if (order == 0)
			return const_cast<unsigned char*>(element);
		if (order < 0)
			high = mid;
		else
			low = mid + 1;
	}
	return nullptr;
}

} // extern "C"
