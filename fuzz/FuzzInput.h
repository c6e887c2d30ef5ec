#ifndef VRL_FUZZINPUT_H
#define VRL_FUZZINPUT_H

// Reads a fuzzer's bytes as a sequence of small decisions. Past the end
// every read gives 0 and an empty text, so a target always finishes.

#include <stddef.h>
#include <stdint.h>

#include <string>

class CFuzzInput
{
public:
	CFuzzInput(const uint8_t* data, size_t size) : m_pData(data), m_iSize(size), m_iNext(0) {}

	bool AtEnd() const { return m_iNext >= m_iSize; }
	uint8_t Byte() { return AtEnd() ? 0 : m_pData[m_iNext++]; }
	int Short() { int high = Byte(); return (high << 8) | Byte(); }
	// 0 .. count-1.
	int Choose(int count) { return count > 0 ? Byte() % count : 0; }
	// Up to maxLength bytes, its length first (two bytes when maxLength is
	// above 255); never a NUL byte, as C strings carry none.
	std::string Text(size_t maxLength)
	{
		size_t length = maxLength > 255 ? static_cast<size_t>(Short()) : Byte();
		if (length > maxLength)
			length %= maxLength + 1;
		std::string text;
		for (size_t i = 0; i < length && !AtEnd(); i++)
		{
			uint8_t c = Byte();
			text += static_cast<char>(c ? c : ' ');
		}
		return text;
	}

private:
	const uint8_t* m_pData;
	size_t m_iSize;
	size_t m_iNext;
};

#endif
