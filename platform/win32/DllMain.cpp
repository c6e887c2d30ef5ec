// The library's DllMain: nothing to do for any reason; the start-up around
// it (CrtStartup.cpp) runs the static constructors and destructors.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
	return TRUE;
}
