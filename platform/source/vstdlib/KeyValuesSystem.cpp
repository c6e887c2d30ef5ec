/*
 * Turns key names into small integers and back through one array searched linearly, and serves
 * KeyValues memory from the C heap. Names are only appended, never freed or moved to another
 * index, so a symbol stays valid once given out.
 */
#include "KeyValuesSystem.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace
{
// Symbols are indices into a growing table of owned names; the table lives
// as long as the process, as the engine's does.
class CKeyValuesSystem : public IKeyValuesSystem
{
public:
	void RegisterSizeofKeyValues(int) override {}
	void* AllocKeyValuesMemory(int size) override { return calloc(1, size > 0 ? static_cast<size_t>(size) : 1); }
	void FreeKeyValuesMemory(void* memory) override { free(memory); }

	// The first spelling is kept: if "Name" became 0, "NAME" also gives 0 and
	// GetStringForSymbol(0) still answers "Name".
	HKeySymbol GetSymbolForString(const char* name, bool create) override
	{
		if (!name)
			return INVALID_KEY_SYMBOL;
		for (int i = 0; i < m_iCount; i++)
			if (strcasecmp(m_ppNames[i], name) == 0)
				return i;
		if (!create)
			return INVALID_KEY_SYMBOL;
		if (m_iCount == m_iCapacity)
		{
			// Capacity goes 64, 128, 256; the members change only after realloc succeeds, so a
			// failure leaves the old table usable.
			int capacity = m_iCapacity ? m_iCapacity * 2 : 64;
			char** grown = static_cast<char**>(realloc(m_ppNames, sizeof(char*) * static_cast<size_t>(capacity)));
			if (!grown)
				return INVALID_KEY_SYMBOL;
			m_ppNames = grown;
			m_iCapacity = capacity;
		}
		char* copy = strdup(name);
		if (!copy)
			return INVALID_KEY_SYMBOL;
		m_ppNames[m_iCount] = copy;
		return m_iCount++;
	}

	const char* GetStringForSymbol(HKeySymbol symbol) override
	{
		return symbol >= 0 && symbol < m_iCount ? m_ppNames[symbol] : "";
	}

	void AddKeyValuesToMemoryLeakList(void*, HKeySymbol) override {}
	void RemoveKeyValuesFromMemoryLeakList(void*) override {}

private:
	char** m_ppNames = nullptr;
	int m_iCount = 0;
	int m_iCapacity = 0;
};

CKeyValuesSystem s_KeyValuesSystem;
} // namespace

SRC_EXPORT IKeyValuesSystem* KeyValuesSystem()
{
	return &s_KeyValuesSystem;
}
