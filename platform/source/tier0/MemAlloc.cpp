#include "MemAlloc.h"

#include <malloc.h>
#include <stdlib.h>

namespace
{
// The C library's heap, whatever the debug information says.
class CMemAlloc : public IMemAlloc
{
public:
	void* Alloc(size_t size) override { return malloc(size ? size : 1); }
	void* Realloc(void* memory, size_t size) override { return realloc(memory, size ? size : 1); }
	void Free(void* memory) override { free(memory); }
	void* Expand_NoLongerSupported(void*, size_t) override { return nullptr; }
	void* Alloc(size_t size, const char*, int) override { return Alloc(size); }
	void* Realloc(void* memory, size_t size, const char*, int) override { return Realloc(memory, size); }
	void Free(void* memory, const char*, int) override { Free(memory); }
	void* Expand_NoLongerSupported(void*, size_t, const char*, int) override { return nullptr; }
	size_t GetSize(void* memory) override { return memory ? malloc_usable_size(memory) : 0; }
	void PushAllocDbgInfo(const char*, int) override {}
	void PopAllocDbgInfo() override {}
	long CrtSetBreakAlloc(long) override { return 0; }
	int CrtSetReportMode(int, int) override { return 0; }
	int CrtIsValidHeapPointer(const void*) override { return 1; }
	int CrtIsValidPointer(const void*, unsigned int, int) override { return 1; }
	int CrtCheckMemory() override { return 1; }
	int CrtSetDbgFlag(int) override { return 0; }
	void CrtMemCheckpoint(_CrtMemState*) override {}
	void DumpStats() override {}
	void DumpStatsFileBase(const char*) override {}
	void* CrtSetReportFile(int, void*) override { return nullptr; }
	void* CrtSetReportHook(void*) override { return nullptr; }
	int CrtDbgReport(int, const char*, int, const char*, const char*) override { return 0; }
	int heapchk() override { return -2; } // _HEAPOK
	bool IsDebugHeap() override { return false; }
	void GetActualDbgInfo(const char*& file, int& line) override
	{
		file = "";
		line = 0;
	}
	void RegisterAllocation(const char*, int, int, int, unsigned) override {}
	void RegisterDeallocation(const char*, int, int, int, unsigned) override {}
	int GetVersion() override { return 1; }
	void CompactHeap() override {}
	MemAllocFailHandler_t SetAllocFailHandler(MemAllocFailHandler_t handler) override
	{
		MemAllocFailHandler_t previous = m_pfnFail;
		m_pfnFail = handler;
		return previous;
	}
	void DumpBlockStats(void*) override {}
	size_t MemoryAllocFailed() override { return 0; }

private:
	MemAllocFailHandler_t m_pfnFail = nullptr;
};

CMemAlloc s_MemAlloc;
} // namespace

IMemAlloc* g_pMemAlloc = &s_MemAlloc;
