/*
 * Serves read-only file access from C stdio and stat. A handle is the FILE pointer itself, made by
 * Open and ended by Close, which keep the count of open files between them. Names are resolved by
 * PathOf, and the path ids are ignored.
 */
#include "SrcSimFileSystem.h"

#include "SourceSim.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

std::string CSrcSimFileSystem::PathOf(const char* name) const
{
	// The name must not be null; the callers test that first.
	if (name[0] == '/')
		return name;
	return m_pSim->GameFolder() + "/" + name;
}

FileHandle_t CSrcSimFileSystem::Open(const char* name, const char* options, const char* pathId)
{
	// Read-only: a write or append mode is refused.
	if (!name || !*name || !options || strpbrk(options, "wa+"))
		return nullptr;
	// Opened as binary whatever the accepted options say, so "r" and "rt" read the same bytes.
	FILE* file = fopen(PathOf(name).c_str(), "rb");
	if (file)
		m_iOpen++;
	return file;
}

void CSrcSimFileSystem::Close(FileHandle_t file)
{
	if (!file)
		return;
	fclose(static_cast<FILE*>(file));
	m_iOpen--;
}

int CSrcSimFileSystem::Read(void* output, int size, FileHandle_t file)
{
	if (!file || !output || size <= 0)
		return 0;
	return static_cast<int>(fread(output, 1, static_cast<size_t>(size), static_cast<FILE*>(file)));
}

int CSrcSimFileSystem::ReadEx(void* output, int destSize, int size, FileHandle_t file)
{
	// Reads no more than the buffer holds: a size of 100 with a destSize of 64 asks for 64.
	return Read(output, size < destSize ? size : destSize, file);
}

void CSrcSimFileSystem::Seek(FileHandle_t file, int position, int seekType)
{
	// 1 is from the current position, 2 from the end, and other values count from the start.
	if (file)
		fseek(static_cast<FILE*>(file), position, seekType == 1 ? SEEK_CUR : seekType == 2 ? SEEK_END : SEEK_SET);
}

unsigned int CSrcSimFileSystem::Tell(FileHandle_t file)
{
	long at = file ? ftell(static_cast<FILE*>(file)) : 0;
	// A failed ftell gives -1, which is returned as 0.
	return at > 0 ? static_cast<unsigned int>(at) : 0;
}

unsigned int CSrcSimFileSystem::Size(FileHandle_t file)
{
	struct stat info;
	if (!file || fstat(fileno(static_cast<FILE*>(file)), &info) != 0)
		return 0;
	return static_cast<unsigned int>(info.st_size);
}

unsigned int CSrcSimFileSystem::Size(const char* name, const char*)
{
	struct stat info;
	if (!name || stat(PathOf(name).c_str(), &info) != 0)
		return 0;
	return static_cast<unsigned int>(info.st_size);
}

bool CSrcSimFileSystem::FileExists(const char* name, const char*)
{
	struct stat info;
	return name && *name && stat(PathOf(name).c_str(), &info) == 0;
}

void* CSrcSimFileSystem::AllocOptimalReadBuffer(FileHandle_t, unsigned size, unsigned)
{
	// malloc(0) may return null, which would look like a failure, so at least one byte is asked
	// for.
	return malloc(size ? size : 1);
}

void CSrcSimFileSystem::FreeOptimalReadBuffer(void* buffer)
{
	free(buffer);
}
