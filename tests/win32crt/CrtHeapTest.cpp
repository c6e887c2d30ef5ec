// The runtime's memory over the process heap (Windows builds, under wine).

#include "CrtName.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

extern "C" {
void* vrl_crt_malloc(size_t size);
void* vrl_crt_calloc(size_t count, size_t size);
void* vrl_crt_realloc(void* p, size_t size);
void vrl_crt_free(void* p);
}

namespace
{
bool AllZero(const void* p, size_t size)
{
	const unsigned char* bytes = static_cast<const unsigned char*>(p);
	for (size_t i = 0; i < size; i++)
		if (bytes[i])
			return false;
	return true;
}

TEST(CrtHeap, CallocZeroFillsAndRefusesAnOverflowingProduct)
{
	struct Case
	{
		size_t count;
		size_t size;
		bool bGiven;
	} cases[] = {
		{ 33, 44, true },
		{ 1, 1 << 20, true },
		{ 0, 16, true },   // a unique pointer, as malloc(0)
		{ 16, 0, true },
		{ SIZE_MAX / 2 + 1, 2, false },
		{ 65536, 65537, false },
		{ SIZE_MAX, SIZE_MAX, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.size));
		// Dirty the heap first so that zero fill cannot be luck.
		void* dirty = vrl_crt_malloc(c.bGiven ? c.count * c.size + 64 : 64);
		ASSERT_NE(dirty, nullptr);
		memset(dirty, 0xa5, c.bGiven ? c.count * c.size + 64 : 64);
		vrl_crt_free(dirty);
		void* p = vrl_crt_calloc(c.count, c.size);
		if (!c.bGiven)
		{
			EXPECT_EQ(p, nullptr);
			continue;
		}
		ASSERT_NE(p, nullptr);
		EXPECT_TRUE(AllZero(p, c.count * c.size));
		vrl_crt_free(p);
	}
}

TEST(CrtHeap, MallocAndReallocKeepTheContents)
{
	void* empty1 = vrl_crt_malloc(0);
	void* empty2 = vrl_crt_malloc(0);
	ASSERT_NE(empty1, nullptr);
	EXPECT_NE(empty1, empty2);
	vrl_crt_free(empty1);
	vrl_crt_free(empty2);
	vrl_crt_free(nullptr);

	char* p = static_cast<char*>(vrl_crt_realloc(nullptr, 10));
	ASSERT_NE(p, nullptr);
	memcpy(p, "vorlin123", 10);
	for (size_t size : { 100000u, 4000u, 10u })
	{
		p = static_cast<char*>(vrl_crt_realloc(p, size));
		ASSERT_NE(p, nullptr);
		EXPECT_STREQ(p, "vorlin123") << size;
	}
	EXPECT_EQ(vrl_crt_realloc(p, 0), nullptr);
	// The heap refuses a block near the whole address space; the old block stays.
	char* q = static_cast<char*>(vrl_crt_malloc(4));
	ASSERT_NE(q, nullptr);
	memcpy(q, "abc", 4);
	EXPECT_EQ(vrl_crt_realloc(q, SIZE_MAX - 4096), nullptr);
	EXPECT_STREQ(q, "abc");
	vrl_crt_free(q);
	EXPECT_EQ(vrl_crt_malloc(SIZE_MAX - 4096), nullptr);
}
} // namespace
