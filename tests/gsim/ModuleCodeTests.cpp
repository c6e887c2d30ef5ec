// Which module's code an address lies in: the test program, its data, the
// heap and a loaded library.

#include "DynLib.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

namespace
{
// The address of this variable serves as the "own data" case: inside the test program's module,
// yet not code.
int s_iData = 1;

void* CodeOf(void (*fn)())
{
	// The pointer's bits are copied because a function pointer cannot be static_cast to void*;
	// this relies on both having the same size.
	void* address;
	memcpy(&address, &fn, sizeof(address));
	return address;
}

void OneFunction()
{
	s_iData++;
}

void OtherFunction()
{
	s_iData--;
}
} // namespace

TEST(ModuleCode, OnlyCodeOfTheAnchorsModuleCounts)
{
	void* library = VrlDlOpen(VRL_STANDIN_CS);
	ASSERT_NE(library, nullptr);
	void* libraryCode = VrlDlSym(library, "GetEntityAPI");
	// Two exports are looked up so that address and anchor of the "that module's own code" case
	// are different functions of one library.
	void* otherLibraryCode = VrlDlSym(library, "GetNewDLLFunctions");
	ASSERT_NE(libraryCode, nullptr);
	ASSERT_NE(otherLibraryCode, nullptr);
	void* heap = calloc(16, 1);
	ASSERT_NE(heap, nullptr);
	void* own = CodeOf(OneFunction);

	struct Case
	{
		const char* pszName;
		const void* pAddress;
		const void* pAnchor;
		bool bInModule;
		bool bCode;
	} cases[] = {
		{ "own code", CodeOf(OtherFunction), own, true, true },
		{ "own data", &s_iData, own, true, false },
		{ "heap", heap, own, false, false },
		{ "low address", reinterpret_cast<const void*>(0x40), own, false, false },
		{ "null", nullptr, own, false, false },
		{ "another module's code", libraryCode, own, false, false },
		{ "that module's own code", libraryCode, otherLibraryCode, true, true },
		{ "no anchor", own, nullptr, false, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		EXPECT_EQ(VrlIsInModule(c.pAddress, c.pAnchor), c.bInModule);
		EXPECT_EQ(VrlIsCodeOfModule(c.pAddress, c.pAnchor), c.bCode);
	}
	// Heap block and library are released only after the loop, since the cases hold addresses
	// inside both.
	free(heap);
	VrlDlClose(library);
}
