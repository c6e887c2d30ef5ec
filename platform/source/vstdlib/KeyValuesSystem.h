#ifndef VRL_VSTDLIB_KEYVALUESSYSTEM_H
#define VRL_VSTDLIB_KEYVALUESSYSTEM_H

// The key-name table and allocator that the SDK's KeyValues use, as the
// engine's vstdlib exports it (KeyValuesSystem()). Names are symbols
// compared without regard to case. 7 slots, no destructor.

#include "src_types.h"

typedef int HKeySymbol;
#define INVALID_KEY_SYMBOL (-1)

class IKeyValuesSystem
{
public:
	virtual void RegisterSizeofKeyValues(int size) = 0;                          // 0
	virtual void* AllocKeyValuesMemory(int size) = 0;
	virtual void FreeKeyValuesMemory(void* memory) = 0;
	virtual HKeySymbol GetSymbolForString(const char* name, bool create = true) = 0; // 3
	virtual const char* GetStringForSymbol(HKeySymbol symbol) = 0;
	virtual void AddKeyValuesToMemoryLeakList(void* memory, HKeySymbol name) = 0;
	virtual void RemoveKeyValuesFromMemoryLeakList(void* memory) = 0;           // 6

protected:
	~IKeyValuesSystem() {}
};

SRC_EXPORT IKeyValuesSystem* KeyValuesSystem();

#endif
