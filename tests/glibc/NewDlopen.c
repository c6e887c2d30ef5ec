/* Calls dlopen without the old version binding, so that a build on a glibc
 * of 2.34 or newer needs GLIBC_2.34: the version check must refuse it. */
#include <dlfcn.h>

void* NewDlopen(const char* path)
{
	return dlopen(path, RTLD_NOW);
}
