#include "VtablePatch.h"

#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

// The protection of the mapping that holds addr, from /proc/self/maps; -1
// when no mapping holds it or the list cannot be read.
static int PageProtection(uintptr_t addr)
{
	FILE* maps = fopen("/proc/self/maps", "r");
	if (!maps)
		return -1;
	int prot = -1;
	char line[512];
	while (fgets(line, sizeof(line), maps))
	{
		unsigned long long start = 0, end = 0;
		char perms[8] = {0};
		if (sscanf(line, "%llx-%llx %7s", &start, &end, perms) != 3)
			continue;
		if (addr < start || addr >= end)
			continue;
		prot = (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) |
			(perms[2] == 'x' ? PROT_EXEC : 0);
		break;
	}
	fclose(maps);
	return prot;
}

bool VrlPatchPointer(void** where, void* value)
{
	uintptr_t addr = reinterpret_cast<uintptr_t>(where);
	int prot = PageProtection(addr);
	if (prot < 0)
		return false;
	if (prot & PROT_WRITE)
	{
		*where = value;
		return true;
	}
	uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
	void* page = reinterpret_cast<void*>(addr & ~(pageSize - 1));
	// A pointer-aligned entry never crosses a page boundary.
	if (mprotect(page, pageSize, prot | PROT_WRITE) != 0)
		return false;
	*where = value;
	mprotect(page, pageSize, prot);
	return true;
}
