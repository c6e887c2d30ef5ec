#ifndef VRL_TIER1_BITBUF_H
#define VRL_TIER1_BITBUF_H

// The engine's message writer: bits go least significant first; a write
// that would pass the end sets the overflow flag and writes nothing.
// 24 bytes, no virtuals: the engine hands out its own and the plugin
// writes into it with this code.

class bf_write
{
public:
	bf_write();
	bf_write(void* data, int bytes, int maxBits = -1);
	void StartWriting(void* data, int bytes, int startBit = 0, int maxBits = -1);

	void WriteUBitLong(unsigned int value, int bits);
	void WriteOneBit(int value);
	void WriteByte(int value);
	void WriteChar(int value);
	void WriteShort(int value);
	void WriteWord(int value);
	void WriteLong(long value);
	void WriteFloat(float value);
	// Each character, then a zero; a null text writes one zero.
	void WriteString(const char* text);

	int GetNumBitsWritten() const { return m_iCurBit; }
	int GetNumBytesWritten() const { return (m_iCurBit + 7) >> 3; }
	bool IsOverflowed() const { return m_bOverflow; }
	unsigned char* GetData() { return reinterpret_cast<unsigned char*>(m_pData); }

	unsigned long* m_pData;
	int m_nDataBytes;
	int m_nDataBits;
	int m_iCurBit;
	bool m_bOverflow;
	bool m_bAssertOnOverflow;
	const char* m_pDebugName;
};

#endif
