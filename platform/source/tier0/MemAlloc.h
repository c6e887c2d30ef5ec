#ifndef VRL_TIER0_MEMALLOC_H
#define VRL_TIER0_MEMALLOC_H

// The engine's allocator as tier0 exports it (g_pMemAlloc): the SDK's
// tier1 allocates through it. 33 slots, no destructor; the debug forms and
// the heap-report slots take the same heap as the plain ones.

#include "src_types.h"

struct _CrtMemState;
typedef size_t (*MemAllocFailHandler_t)(size_t);

class IMemAlloc
{
public:
	virtual void* Alloc(size_t size) = 0;                                       // 0
	virtual void* Realloc(void* memory, size_t size) = 0;
	virtual void Free(void* memory) = 0;
	virtual void* Expand_NoLongerSupported(void* memory, size_t size) = 0;
	virtual void* Alloc(size_t size, const char* file, int line) = 0;           // 4
	virtual void* Realloc(void* memory, size_t size, const char* file, int line) = 0;
	virtual void Free(void* memory, const char* file, int line) = 0;
	virtual void* Expand_NoLongerSupported(void* memory, size_t size, const char* file, int line) = 0;
	virtual size_t GetSize(void* memory) = 0;                                   // 8
	virtual void PushAllocDbgInfo(const char* file, int line) = 0;
	virtual void PopAllocDbgInfo() = 0;
	virtual long CrtSetBreakAlloc(long newBreakAlloc) = 0;
	virtual int CrtSetReportMode(int reportType, int reportMode) = 0;
	virtual int CrtIsValidHeapPointer(const void* memory) = 0;
	virtual int CrtIsValidPointer(const void* memory, unsigned int size, int access) = 0;
	virtual int CrtCheckMemory() = 0;
	virtual int CrtSetDbgFlag(int newFlag) = 0;                                 // 16
	virtual void CrtMemCheckpoint(_CrtMemState* state) = 0;
	virtual void DumpStats() = 0;
	virtual void DumpStatsFileBase(const char* fileBase) = 0;
	virtual void* CrtSetReportFile(int reportType, void* file) = 0;
	virtual void* CrtSetReportHook(void* hook) = 0;
	virtual int CrtDbgReport(int reportType, const char* file, int line, const char* module, const char* message) = 0;
	virtual int heapchk() = 0;
	virtual bool IsDebugHeap() = 0;                                             // 24
	virtual void GetActualDbgInfo(const char*& file, int& line) = 0;
	virtual void RegisterAllocation(const char* file, int line, int logicalSize, int actualSize, unsigned time) = 0;
	virtual void RegisterDeallocation(const char* file, int line, int logicalSize, int actualSize, unsigned time) = 0;
	virtual int GetVersion() = 0;
	virtual void CompactHeap() = 0;
	virtual MemAllocFailHandler_t SetAllocFailHandler(MemAllocFailHandler_t handler) = 0;
	virtual void DumpBlockStats(void* memory) = 0;
	virtual size_t MemoryAllocFailed() = 0;                                     // 32

protected:
	~IMemAlloc() {}
};

SRC_EXPORT IMemAlloc* g_pMemAlloc;

#endif
