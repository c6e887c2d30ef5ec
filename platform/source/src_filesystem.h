/*
 * Describes the engine's file system as one object with two function tables, so that a text file
 * can be opened, measured, read and closed through it. The basic file calls sit in the table of
 * the second base, while the aligned-buffer calls sit in the first, after the application-system
 * functions. A read goes from Open to Size, then to a buffer from AllocOptimalReadBuffer, ReadEx
 * and Close, and ends with FreeOptimalReadBuffer. Both tables are matched by position, so the
 * order of functions and of the two bases must stay as it is.
 */
#ifndef VRL_SRC_FILESYSTEM_H
#define VRL_SRC_FILESYSTEM_H

// The engine's file system ("VFileSystem017") as far as a host reads a
// text file with the SDK's KeyValues through it: the file-access base
// (IBaseFileSystem, the second base, at offset 4) and the buffer slots of
// the first. Slots no code of this project calls are kept for their
// position only, "Slot_" in front of the engine's name.

#include "src_engine.h"

#define FILESYSTEM_INTERFACE_VERSION "VFileSystem017"

// Opaque: only the file system that returned a handle can interpret it, and it is not a C FILE
// pointer.
typedef void* FileHandle_t;
class CUtlBuffer;

// A separate macro is needed because src_engine.h undefines its own SRC_SLOT at its end.
#define SRC_FS_SLOT(name) \
	virtual void Slot_##name() {}

// 17 slots.
class IBaseFileSystem
{
public:
	virtual int Read(void* output, int size, FileHandle_t file) = 0;                // 0
	virtual int Write(const void* input, int size, FileHandle_t file) = 0;
	// The options are those of fopen, such as "rb". The result is null when the file cannot be
	// opened, so test it before Size or Read. A null pathId names no particular search path.
	virtual FileHandle_t Open(const char* name, const char* options, const char* pathId = nullptr) = 0; // 2
	virtual void Close(FileHandle_t file) = 0;
	virtual void Seek(FileHandle_t file, int position, int seekType) = 0;
	virtual unsigned int Tell(FileHandle_t file) = 0;
	virtual unsigned int Size(FileHandle_t file) = 0;                               // 6
	// The overload is chosen by pointer type: a const char* is taken as a file name, a
	// FileHandle_t as an open file. They are slots 7 and 6, so their order matters too.
	virtual unsigned int Size(const char* name, const char* pathId = nullptr) = 0;
	virtual void Flush(FileHandle_t file) = 0;
	virtual bool Precache(const char* name, const char* pathId = nullptr) = 0;
	virtual bool FileExists(const char* name, const char* pathId = nullptr) = 0;    // 10
	virtual bool IsFileWritable(const char* name, const char* pathId = nullptr) = 0;
	virtual bool SetFileWritable(const char* name, bool writable, const char* pathId = nullptr) = 0;
	virtual long GetFileTime(const char* name, const char* pathId = nullptr) = 0;
	// The default arguments are filled in at the call from the static type of the pointer; an
	// override that declares others does not change them here.
	virtual bool ReadFile(const char* name, const char* pathId, CUtlBuffer& buffer, int maxBytes = 0,
		int startingByte = 0, void* allocFunc = nullptr) = 0;                       // 14
	virtual bool WriteFile(const char* name, const char* pathId, CUtlBuffer& buffer) = 0;
	virtual bool UnzipFile(const char* name, const char* pathId, const char* destination) = 0; // 16

protected:
	// With no virtual destructor in either base, the tables start directly with Read and Connect.
	~IBaseFileSystem() {}
};

// 100 slots in the first table (the application-system base, then 5 on).
class IFileSystem : public IAppSystem, public IBaseFileSystem
{
public:
	// The first table goes on here at slot 5. Functions inherited from IBaseFileSystem are not
	// repeated in it: they are reached through the second table pointer, 4 bytes into the object,
	// so convert between the classes with static_cast or implicitly. A reinterpret_cast would skip
	// that adjustment and call into the wrong table.
	virtual bool IsSteam() const = 0; // 5
	SRC_FS_SLOT(MountSteamContent)
	SRC_FS_SLOT(AddSearchPath)
	SRC_FS_SLOT(RemoveSearchPath)                                                 // 8
	SRC_FS_SLOT(RemoveAllSearchPaths)
	SRC_FS_SLOT(RemoveSearchPaths)
	SRC_FS_SLOT(MarkPathIDByRequestOnly)
	SRC_FS_SLOT(RelativePathToFullPath)
	SRC_FS_SLOT(GetSearchPath)
	SRC_FS_SLOT(AddPackFile)
	SRC_FS_SLOT(RemoveFile)
	SRC_FS_SLOT(RenameFile)                                                       // 16
	SRC_FS_SLOT(CreateDirHierarchy)
	SRC_FS_SLOT(IsDirectory)
	SRC_FS_SLOT(FileTimeToString)
	SRC_FS_SLOT(SetBufferSize)
	SRC_FS_SLOT(IsOk)
	SRC_FS_SLOT(EndOfFile)
	SRC_FS_SLOT(ReadLine)
	SRC_FS_SLOT(FPrintf)                                                          // 24
	SRC_FS_SLOT(LoadModule)
	SRC_FS_SLOT(UnloadModule)
	SRC_FS_SLOT(FindFirst)
	SRC_FS_SLOT(FindNext)
	SRC_FS_SLOT(FindIsDirectory)
	SRC_FS_SLOT(FindClose)
	SRC_FS_SLOT(FindFirstEx)
	SRC_FS_SLOT(GetLocalPath)                                                     // 32
	SRC_FS_SLOT(FullPathToRelativePath)
	SRC_FS_SLOT(GetCurrentDirectory)
	SRC_FS_SLOT(FindOrAddFileName)
	SRC_FS_SLOT(String)
	SRC_FS_SLOT(AsyncReadMultiple)
	SRC_FS_SLOT(AsyncAppend)
	SRC_FS_SLOT(AsyncAppendFile)
	SRC_FS_SLOT(AsyncFinishAll)                                                   // 40
	SRC_FS_SLOT(AsyncFinishAllWrites)
	SRC_FS_SLOT(AsyncFlush)
	SRC_FS_SLOT(AsyncSuspend)
	SRC_FS_SLOT(AsyncResume)
	SRC_FS_SLOT(AsyncBeginRead)
	SRC_FS_SLOT(AsyncEndRead)
	SRC_FS_SLOT(AsyncFinish)
	SRC_FS_SLOT(AsyncGetResult)                                                   // 48
	SRC_FS_SLOT(AsyncAbort)
	SRC_FS_SLOT(AsyncStatus)
	SRC_FS_SLOT(AsyncSetPriority)
	SRC_FS_SLOT(AsyncAddRef)
	SRC_FS_SLOT(AsyncRelease)
	SRC_FS_SLOT(WaitForResources)
	SRC_FS_SLOT(GetWaitForResourcesProgress)
	SRC_FS_SLOT(CancelWaitForResources)                                           // 56
	SRC_FS_SLOT(HintResourceNeed)
	SRC_FS_SLOT(IsFileImmediatelyAvailable)
	SRC_FS_SLOT(GetLocalCopy)
	SRC_FS_SLOT(PrintOpenedFiles)
	SRC_FS_SLOT(PrintSearchPaths)
	SRC_FS_SLOT(SetWarningFunc)
	SRC_FS_SLOT(SetWarningLevel)
	SRC_FS_SLOT(AddLoggingFunc)                                                   // 64
	SRC_FS_SLOT(RemoveLoggingFunc)
	SRC_FS_SLOT(GetFilesystemStatistics)
	SRC_FS_SLOT(OpenEx)
	virtual int ReadEx(void* output, int destSize, int size, FileHandle_t file) = 0; // 68
	// ReadEx, just above, takes the buffer's capacity as destSize and the bytes wanted as size.
	// The capacity may be larger, which leaves room for rounding up to an alignment: 700 bytes in
	// blocks of 512 need a buffer of 1024.
	SRC_FS_SLOT(ReadFileEx)
	SRC_FS_SLOT(FindFileName)
	SRC_FS_SLOT(SetupPreloadData)
	SRC_FS_SLOT(DiscardPreloadData)                                               // 72
	SRC_FS_SLOT(LoadCompiledKeyValues)
	SRC_FS_SLOT(LoadKeyValues)
	SRC_FS_SLOT(LoadKeyValuesInto)
	SRC_FS_SLOT(ExtractRootKeyName)
	SRC_FS_SLOT(AsyncWrite)
	SRC_FS_SLOT(AsyncWriteFile)
	SRC_FS_SLOT(AsyncReadMultipleCreditAlloc)
	SRC_FS_SLOT(GetFileTypeForFullPath)                                           // 80
	SRC_FS_SLOT(ReadToBuffer)
	virtual bool GetOptimalIOConstraints(FileHandle_t file, unsigned* offsetAlign, unsigned* sizeAlign, unsigned* bufferAlign) = 0; // 82
	// Size the request with the alignments from GetOptimalIOConstraints, and add room for a
	// terminator if the content will be parsed as text, since a read does not append one.
	virtual void* AllocOptimalReadBuffer(FileHandle_t file, unsigned size = 0, unsigned offset = 0) = 0; // 83
	// The counterpart of AllocOptimalReadBuffer. Its buffers must come back here, not to free or
	// delete, on failure paths as well.
	virtual void FreeOptimalReadBuffer(void* buffer) = 0; // 84
	SRC_FS_SLOT(BeginMapAccess)
	SRC_FS_SLOT(EndMapAccess)
	SRC_FS_SLOT(FullPathToRelativePathEx)
	SRC_FS_SLOT(GetPathIndex)                                                     // 88
	SRC_FS_SLOT(GetPathTime)
	SRC_FS_SLOT(GetDVDMode)
	SRC_FS_SLOT(EnableWhitelistFileTracking)
	SRC_FS_SLOT(RegisterFileWhitelist)
	SRC_FS_SLOT(MarkAllCRCsUnverified)
	SRC_FS_SLOT(CacheFileCRCs)
	SRC_FS_SLOT(CheckCachedFileCRC)
	SRC_FS_SLOT(GetUnverifiedCRCFiles)                                            // 96
	SRC_FS_SLOT(GetWhitelistSpewFlags)
	SRC_FS_SLOT(SetWhitelistSpewFlags)
	SRC_FS_SLOT(InstallDirtyDiskReportFunc)                                       // 99

protected:
	~IFileSystem() {}
};

#undef SRC_FS_SLOT

#endif
