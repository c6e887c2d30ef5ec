#ifndef VRL_SRCSIMFILESYSTEM_H
#define VRL_SRCSIMFILESYSTEM_H

// The engine's file system as a plugin or host gets it: files read from the
// game folder (a relative name) or by an absolute name; nothing written.

#include "src_filesystem.h"

#include <string>

class CSourceSim;

class CSrcSimFileSystem : public IFileSystem
{
public:
	explicit CSrcSimFileSystem(CSourceSim* sim) : m_pSim(sim) {}
	virtual ~CSrcSimFileSystem() {}

	bool Connect(CreateInterfaceFn) override { return true; }
	void Disconnect() override {}
	void* QueryInterface(const char*) override { return nullptr; }
	int Init() override { return 0; }
	void Shutdown() override {}

	int Read(void* output, int size, FileHandle_t file) override;
	int Write(const void*, int, FileHandle_t) override { return 0; }
	FileHandle_t Open(const char* name, const char* options, const char* pathId) override;
	void Close(FileHandle_t file) override;
	void Seek(FileHandle_t file, int position, int seekType) override;
	unsigned int Tell(FileHandle_t file) override;
	unsigned int Size(FileHandle_t file) override;
	unsigned int Size(const char* name, const char* pathId) override;
	void Flush(FileHandle_t) override {}
	bool Precache(const char*, const char*) override { return false; }
	bool FileExists(const char* name, const char* pathId) override;
	bool IsFileWritable(const char*, const char*) override { return false; }
	bool SetFileWritable(const char*, bool, const char*) override { return false; }
	long GetFileTime(const char*, const char*) override { return 0; }
	bool ReadFile(const char*, const char*, CUtlBuffer&, int, int, void*) override { return false; }
	bool WriteFile(const char*, const char*, CUtlBuffer&) override { return false; }
	bool UnzipFile(const char*, const char*, const char*) override { return false; }

	bool IsSteam() const override { return false; }
	int ReadEx(void* output, int destSize, int size, FileHandle_t file) override;
	bool GetOptimalIOConstraints(FileHandle_t, unsigned*, unsigned*, unsigned*) override { return false; }
	void* AllocOptimalReadBuffer(FileHandle_t, unsigned size, unsigned) override;
	void FreeOptimalReadBuffer(void* buffer) override;

	// Files opened and not closed.
	int OpenCount() const { return m_iOpen; }

private:
	std::string PathOf(const char* name) const;
	CSourceSim* m_pSim;
	int m_iOpen = 0;
};

// "VModelInfoServer002": the engine's model information. Only its presence
// matters to this project (a host tells the engine line by it).
class CSrcSimModelInfo
{
public:
	virtual ~CSrcSimModelInfo() {}
	virtual void Slot_GetModel() {}
	virtual void Slot_GetModelIndex() {}
	virtual void Slot_GetModelName() {}
};

#endif
