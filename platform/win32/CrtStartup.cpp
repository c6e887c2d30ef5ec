// Start-up and close of a Windows library built without a C runtime DLL:
// the entry point that the loader calls runs the static constructors before
// DllMain sees the library attached, and the atexit handlers and static
// destructors after DllMain sees it detached. Also the few process-wide C
// functions this needs (atexit, abort) and a stream output that has no
// streams.

#include <windows.h>

extern "C" {

typedef void(__cdecl* CrtFn)();

// The linker's lists of static constructors and destructors (.ctors and
// .dtors): a count word (-1: count to the terminating null), the functions,
// then null.
extern CrtFn __CTOR_LIST__[];
extern CrtFn __DTOR_LIST__[];

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

}

namespace
{
enum
{
	MAX_EXIT_HANDLERS = 64,
	ABORT_EXIT_CODE = 3,   // what the C library's abort reports
};

CrtFn g_ExitHandlers[MAX_EXIT_HANDLERS];
int g_iExitHandlers;

int CountList(CrtFn* list)
{
	int count = static_cast<int>(reinterpret_cast<intptr_t>(list[0]));
	if (count == -1)
		for (count = 0; list[count + 1]; count++)
			;
	return count;
}

// Constructors run from the last entry to the first, destructors from the
// first to the last, as the compiler lays them out.
void RunConstructors()
{
	for (int i = CountList(__CTOR_LIST__); i >= 1; i--)
		__CTOR_LIST__[i]();
}

void RunDestructors()
{
	int count = CountList(__DTOR_LIST__);
	for (int i = 1; i <= count; i++)
		__DTOR_LIST__[i]();
}

// atexit handlers (the compiler registers the destructors of static objects
// through atexit) in the reverse order of registration; a handler that
// registers another gets it run too.
void RunExitHandlers()
{
	while (g_iExitHandlers > 0)
		g_ExitHandlers[--g_iExitHandlers]();
}
} // namespace

extern "C" {

int __cdecl atexit(CrtFn fn)
{
	if (!fn || g_iExitHandlers >= MAX_EXIT_HANDLERS)
		return -1;
	g_ExitHandlers[g_iExitHandlers++] = fn;
	return 0;
}

void __cdecl abort()
{
	TerminateProcess(GetCurrentProcess(), ABORT_EXIT_CODE);
	for (;;)
		;
}

// The formatting functions can write to streams; the libraries open none.
int __cdecl fputc(int, void*)
{
	return -1;
}

BOOL WINAPI VrlDllStartup(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
	if (reason == DLL_PROCESS_ATTACH)
		RunConstructors();
	BOOL result = DllMain(instance, reason, reserved);
	if (reason == DLL_PROCESS_DETACH)
	{
		RunExitHandlers();
		RunDestructors();
	}
	return result;
}

} // extern "C"
