// The call log: every call that reached the library, in order.

#include "StandinGame.h"

#include <stdlib.h>
#include <string.h>

namespace
{
enum
{
	KIND_COUNT = 4,
	ENTRY_SLOTS = 64,
};

StandinCall* s_pCalls = nullptr;
int s_iCount = 0;
int s_iCapacity = 0;
// Calls per kind and entry since the last clear. Exports and entity classes are recorded with
// entry 0, so slot 0 of those kinds holds the total for the kind.
int s_Counts[KIND_COUNT][ENTRY_SLOTS];

const char* CopyText(const char* text)
{
	// Empty texts share a literal instead of a heap copy. FreeText relies on this: a text with a
	// first character came from calloc, an empty one did not.
	if (!text || !*text)
		return "";
	size_t len = strlen(text);
	char* copy = static_cast<char*>(calloc(len + 1, 1));
	if (!copy)
		return "";
	memcpy(copy, text, len);
	return copy;
}

void FreeText(const char* text)
{
	if (text && *text)
		free(const_cast<char*>(text));
}

// Capacity goes 1024, 2048, 4096 and so on. The records move, so a pointer from standin_call must
// not be kept across later calls; the texts stay in place. On failure the old array is kept.
bool Grow()
{
	int capacity = s_iCapacity ? s_iCapacity * 2 : 1024;
	StandinCall* calls = static_cast<StandinCall*>(calloc(capacity, sizeof(StandinCall)));
	if (!calls)
		return false;
	if (s_pCalls)
	{
		memcpy(calls, s_pCalls, s_iCount * sizeof(StandinCall));
		free(s_pCalls);
	}
	s_pCalls = calls;
	s_iCapacity = capacity;
	return true;
}

// The log goes with the library when an engine closes it.
struct CLogRelease
{
	~CLogRelease()
	{
		// Must run before the array is freed, because it walks the records to free their texts.
		StandinClearLog();
		free(s_pCalls);
		s_pCalls = nullptr;
		s_iCapacity = 0;
	}
} s_LogRelease;
} // namespace

void StandinRecord(int kind, int entry, int edict, int other, int arg, const char* text1, const char* text2)
{
	// Counted before the log grows, so the count stays right even when memory runs out and the
	// record is dropped.
	if (kind >= 0 && kind < KIND_COUNT && entry >= 0 && entry < ENTRY_SLOTS)
		s_Counts[kind][entry]++;
	if (s_iCount == s_iCapacity && !Grow())
		return;
	StandinCall* call = &s_pCalls[s_iCount];
	call->iSeq = s_iCount;
	call->iKind = kind;
	call->iEntry = entry;
	call->iEdict = edict;
	call->iOther = other;
	call->iArg = arg;
	call->flTime = StandinTime();
	call->pszText1 = CopyText(text1);
	call->pszText2 = CopyText(text2);
	s_iCount++;
}

void StandinClearLog()
{
	for (int i = 0; i < s_iCount; i++)
	{
		FreeText(s_pCalls[i].pszText1);
		FreeText(s_pCalls[i].pszText2);
	}
	s_iCount = 0;
	memset(s_Counts, 0, sizeof(s_Counts));
}

GS_EXPORT int standin_call_count(void)
{
	return s_iCount;
}

GS_EXPORT const StandinCall* standin_call(int i)
{
	if (i < 0 || i >= s_iCount)
		return nullptr;
	return &s_pCalls[i];
}

GS_EXPORT int standin_entry_count(int kind, int entry)
{
	if (kind < 0 || kind >= KIND_COUNT || entry < 0 || entry >= ENTRY_SLOTS)
		return 0;
	return s_Counts[kind][entry];
}

GS_EXPORT void standin_clear_calls(void)
{
	StandinClearLog();
}
