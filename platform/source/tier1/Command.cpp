#include "Command.h"

#include "Dbg.h"

#include <string.h>

CCommand::CCommand()
{
	Reset();
}

CCommand::CCommand(int argc, const char** argv)
{
	Reset();
	int line = 0;
	int words = 0;
	for (int i = 0; i < argc && i < COMMAND_MAX_ARGC; i++)
	{
		const char* word = argv[i] ? argv[i] : "";
		int length = static_cast<int>(strlen(word));
		int blank = i > 0 ? 1 : 0;
		if (line + blank + length >= COMMAND_MAX_LENGTH || words + length + 1 > COMMAND_MAX_LENGTH)
			break;
		if (blank)
			m_pArgSBuffer[line++] = ' ';
		if (i == 1)
			m_nArgv0Size = line;
		memcpy(&m_pArgSBuffer[line], word, length);
		line += length;
		memcpy(&m_pArgvBuffer[words], word, length + 1);
		m_ppArgv[m_nArgc++] = &m_pArgvBuffer[words];
		words += length + 1;
	}
	m_pArgSBuffer[line] = '\0';
}

void CCommand::Reset()
{
	m_nArgc = 0;
	m_nArgv0Size = 0;
	m_pArgSBuffer[0] = '\0';
	m_pArgvBuffer[0] = '\0';
	memset(m_ppArgv, 0, sizeof(m_ppArgv));
}

static bool IsBlank(char c)
{
	return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

bool CCommand::Tokenize(const char* line)
{
	Reset();
	if (!line)
		return false;
	size_t length = strlen(line);
	if (length >= COMMAND_MAX_LENGTH)
	{
		Warning("Command line of %d characters is too long, skipped\n", static_cast<int>(length));
		return false;
	}
	memcpy(m_pArgSBuffer, line, length + 1);

	const char* at = m_pArgSBuffer;
	int words = 0;
	while (m_nArgc < COMMAND_MAX_ARGC)
	{
		while (IsBlank(*at))
			at++;
		if (!*at)
			break;
		if (m_nArgc == 1)
			m_nArgv0Size = static_cast<int>(at - m_pArgSBuffer);
		char* word = &m_pArgvBuffer[words];
		int size = 0;
		if (*at == '"')
		{
			at++;
			while (*at && *at != '"')
				word[size++] = *at++;
			if (*at == '"')
				at++;
		}
		else
		{
			while (*at && !IsBlank(*at))
				word[size++] = *at++;
		}
		word[size] = '\0';
		m_ppArgv[m_nArgc++] = word;
		words += size + 1;
	}
	return true;
}
