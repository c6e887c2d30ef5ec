// The start-up of our Windows libraries: a library linked without a C
// runtime DLL runs its static constructors at load and, at unload, its
// atexit handlers and then the static destructors (last registered first).

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
typedef int (*ConstructedFn)();
typedef int (*WatchFn)(int* log);
typedef void (*AbortFn)();

TEST(CrtStartup, RunsConstructorsAtLoadAndExitHandlersAtUnload)
{
	HMODULE probe = LoadLibraryA(VRL_STARTUP_PROBE);
	ASSERT_NE(probe, nullptr) << "LoadLibraryA failed: " << GetLastError();
	ConstructedFn constructed = reinterpret_cast<ConstructedFn>(reinterpret_cast<void*>(GetProcAddress(probe, "probe_constructed")));
	WatchFn watch = reinterpret_cast<WatchFn>(reinterpret_cast<void*>(GetProcAddress(probe, "probe_watch")));
	ASSERT_NE(constructed, nullptr);
	ASSERT_NE(watch, nullptr);
	EXPECT_EQ(constructed(), 1);

	int log[4] = { 0, 0, 0, 0 };
	EXPECT_EQ(watch(log), 0);
	ASSERT_TRUE(FreeLibrary(probe));
	EXPECT_EQ(log[0], 1); // the handler registered last
	EXPECT_EQ(log[1], 2); // the static object's destructor
	EXPECT_EQ(log[2], 0);
}

// abort ends the process with the exit code of the C library's own abort,
// which the test program links.
TEST(CrtStartupDeathTest, AbortEndsTheProcessAsTheCLibrarysAbort)
{
	int libraryCode = -1;
	auto record = [&libraryCode](int code) {
		libraryCode = code;
		return true;
	};
	EXPECT_EXIT(abort(), record, "");
	EXPECT_NE(libraryCode, 0);

	HMODULE probe = LoadLibraryA(VRL_STARTUP_PROBE);
	ASSERT_NE(probe, nullptr) << "LoadLibraryA failed: " << GetLastError();
	AbortFn probeAbort = reinterpret_cast<AbortFn>(reinterpret_cast<void*>(GetProcAddress(probe, "probe_abort")));
	ASSERT_NE(probeAbort, nullptr);
	EXPECT_EXIT(probeAbort(), testing::ExitedWithCode(libraryCode), "");
	FreeLibrary(probe);
}
} // namespace
