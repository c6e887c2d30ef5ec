#include "Bitbuf.h"

#include <string.h>

bf_write::bf_write()
	: m_pData(nullptr), m_nDataBytes(0), m_nDataBits(-1), m_iCurBit(0), m_bOverflow(false),
	  m_bAssertOnOverflow(true), m_pDebugName(nullptr)
{
}

bf_write::bf_write(void* data, int bytes, int maxBits)
	: bf_write()
{
	StartWriting(data, bytes, 0, maxBits);
}

void bf_write::StartWriting(void* data, int bytes, int startBit, int maxBits)
{
	bytes &= ~3; // whole words only
	m_pData = static_cast<unsigned long*>(data);
	m_nDataBytes = bytes;
	m_nDataBits = (maxBits == -1 || maxBits > bytes * 8) ? bytes * 8 : maxBits;
	m_iCurBit = startBit;
	m_bOverflow = false;
}

void bf_write::WriteUBitLong(unsigned int value, int bits)
{
	if (bits <= 0 || bits > 32)
		return;
	if (m_iCurBit + bits > m_nDataBits)
	{
		m_iCurBit = m_nDataBits;
		m_bOverflow = true;
		return;
	}
	unsigned char* bytes = GetData();
	for (int i = 0; i < bits; i++, m_iCurBit++)
	{
		unsigned char mask = static_cast<unsigned char>(1u << (m_iCurBit & 7));
		if ((value >> i) & 1u)
			bytes[m_iCurBit >> 3] |= mask;
		else
			bytes[m_iCurBit >> 3] &= static_cast<unsigned char>(~mask);
	}
}

void bf_write::WriteOneBit(int value)
{
	WriteUBitLong(value ? 1u : 0u, 1);
}

void bf_write::WriteByte(int value)
{
	WriteUBitLong(static_cast<unsigned int>(value) & 0xFFu, 8);
}

void bf_write::WriteChar(int value)
{
	WriteUBitLong(static_cast<unsigned int>(value) & 0xFFu, 8);
}

void bf_write::WriteShort(int value)
{
	WriteUBitLong(static_cast<unsigned int>(value) & 0xFFFFu, 16);
}

void bf_write::WriteWord(int value)
{
	WriteUBitLong(static_cast<unsigned int>(value) & 0xFFFFu, 16);
}

void bf_write::WriteLong(long value)
{
	WriteUBitLong(static_cast<unsigned int>(value), 32);
}

void bf_write::WriteFloat(float value)
{
	unsigned int bits;
	memcpy(&bits, &value, sizeof(bits));
	WriteUBitLong(bits, 32);
}

void bf_write::WriteString(const char* text)
{
	if (text)
	{
		for (; *text; text++)
			WriteChar(*text);
	}
	WriteChar(0);
}
