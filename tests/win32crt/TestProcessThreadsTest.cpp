// The Windows test programs stay single-threaded. Under wine 8 a process
// that ends while one of its threads is still starting dies with SIGSEGV:
// the signal that ends the thread finds it without its C library segment
// set up. GoogleTest's thread-safe form starts a thread (a watcher of the
// main thread) the first time the main thread uses per-thread test state,
// a scoped trace or a failure, so a short test program crashed now and then
// at exit after passing; the Windows build configures GoogleTest without it.

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

namespace
{
int ThreadsOfThisProcess()
{
	HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
	if (snapshot == INVALID_HANDLE_VALUE)
		return -1;
	DWORD self = GetCurrentProcessId();
	int count = 0;
	THREADENTRY32 entry;
	entry.dwSize = sizeof(entry);
	for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
		if (entry.th32OwnerProcessID == self)
			count++;
	CloseHandle(snapshot);
	return count;
}

TEST(TestProcess, PerThreadTestStateStartsNoThread)
{
	SCOPED_TRACE("the trace stack is per-thread state");
	EXPECT_EQ(ThreadsOfThisProcess(), 1);
}
} // namespace
