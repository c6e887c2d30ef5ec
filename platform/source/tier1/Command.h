#ifndef VRL_TIER1_COMMAND_H
#define VRL_TIER1_COMMAND_H

// One console command split into words: 1288 bytes, handed by reference
// and copied byte for byte by those who keep it.

class CCommand
{
public:
	enum
	{
		COMMAND_MAX_ARGC = 64,
		COMMAND_MAX_LENGTH = 512,
	};

	CCommand();
	// The words as given; the line is the words joined by single blanks.
	CCommand(int argc, const char** argv);

	// Blanks separate words, double quotes group one; a line of 512
	// characters or more is refused (false, nothing kept); words past the
	// 64th are dropped.
	bool Tokenize(const char* line);
	void Reset();

	int ArgC() const { return m_nArgc; }
	const char** ArgV() const { return m_nArgc ? const_cast<const char**>(m_ppArgv) : nullptr; }
	// The line after the first word; "" when there is none.
	const char* ArgS() const { return m_nArgv0Size ? &m_pArgSBuffer[m_nArgv0Size] : ""; }
	const char* GetCommandString() const { return m_nArgc ? m_pArgSBuffer : ""; }
	// Word i; "" when i is out of range.
	const char* Arg(int i) const { return (i < 0 || i >= m_nArgc) ? "" : m_ppArgv[i]; }
	const char* operator[](int i) const { return Arg(i); }

	int m_nArgc;
	int m_nArgv0Size;
	char m_pArgSBuffer[COMMAND_MAX_LENGTH];
	char m_pArgvBuffer[COMMAND_MAX_LENGTH];
	const char* m_ppArgv[COMMAND_MAX_ARGC];
};

#endif
