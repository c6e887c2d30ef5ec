#ifndef VRL_SIMDIGEST_H
#define VRL_SIMDIGEST_H

// One hash over the library's decisions and traces, in the order they came:
// every pfnTraceLine (start and end bits, flags, the entity passed through)
// and every pfnAddToFullPack answer (frame, viewer, entity, result). Two
// builds that make the same decisions with the same traces print the same
// digest; a single float bit of difference changes it. Beside it, a hash of
// the answers alone that does not depend on the order they came in.

#include <stdint.h>
#include <stdio.h>
#include <string.h>

class CSimDigest
{
public:
	CSimDigest() : m_ullHash(kOffset), m_ullAnswerSum(0), m_llTraces(0), m_llAnswers(0) {}

	void AddTrace(const float* start, const float* end, int flags, int skipIndex)
	{
		Mix('T');
		AddFloats(start);
		AddFloats(end);
		AddInt(flags);
		AddInt(skipIndex);
		m_llTraces++;
	}
	void AddAnswer(int frame, int viewer, int entity, int result)
	{
		Mix('P');
		AddInt(frame);
		AddInt(viewer);
		AddInt(entity);
		AddInt(result);
		m_llAnswers++;
		// Each answer hashed on its own and summed: any order gives the same sum.
		CSimDigest one;
		one.AddInt(frame);
		one.AddInt(viewer);
		one.AddInt(entity);
		one.AddInt(result);
		m_ullAnswerSum += one.m_ullHash;
	}

	uint64_t Hash() const { return m_ullHash; }
	uint64_t AnswerSetHash() const { return m_ullAnswerSum; }
	long long Traces() const { return m_llTraces; }
	long long Answers() const { return m_llAnswers; }
	// "0123456789abcdef": sixteen hex digits.
	void Format(char* out, size_t size) const { FormatHash(m_ullHash, out, size); }
	static void FormatHash(uint64_t hash, char* out, size_t size)
	{
		snprintf(out, size, "%08lx%08lx", (unsigned long)(hash >> 32), (unsigned long)(hash & 0xffffffffu));
	}

private:
	// 64-bit FNV-1a over little-endian bytes.
	static const uint64_t kOffset = 14695981039346656037ULL;
	static const uint64_t kPrime = 1099511628211ULL;

	void Mix(unsigned char byte)
	{
		m_ullHash ^= byte;
		m_ullHash *= kPrime;
	}
	void AddInt(int value)
	{
		uint32_t bits = (uint32_t)value;
		for (int i = 0; i < 4; i++)
			Mix((unsigned char)(bits >> (8 * i)));
	}
	void AddFloats(const float* v)
	{
		for (int k = 0; k < 3; k++)
		{
			uint32_t bits;
			memcpy(&bits, &v[k], sizeof(bits));
			AddInt((int)bits);
		}
	}

	uint64_t m_ullHash;
	uint64_t m_ullAnswerSum;
	long long m_llTraces;
	long long m_llAnswers;
};

#endif
