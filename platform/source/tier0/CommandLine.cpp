#include "CommandLine.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace
{
enum
{
	MAX_LINE = 2048,
	MAX_PARMS = 64,
};

// The line and its words, split at blanks (a quoted word keeps its blanks).
class CCommandLine : public ICommandLine
{
public:

	void CreateCmdLine(const char* commandLine) override
	{
		snprintf(m_szLine, sizeof(m_szLine), "%s", commandLine ? commandLine : "");
		Split();
	}

	void CreateCmdLine(int argc, char** argv) override
	{
		char line[MAX_LINE] = "";
		size_t used = 0;
		for (int i = 0; i < argc && argv && argv[i]; i++)
			if ((i && !Append(line, &used, " ")) || !Append(line, &used, argv[i]))
				break;
		CreateCmdLine(line);
	}

	const char* GetCmdLine() const override { return m_szLine; }

	const char* CheckParm(const char* name, const char** value) const override
	{
		int at = FindParm(name);
		if (value)
			*value = at && at + 1 < m_iCount && !IsSwitch(m_Parms[at + 1]) ? m_Parms[at + 1] : nullptr;
		return at ? m_Parms[at] : nullptr;
	}

	void RemoveParm(const char* name) override
	{
		int at = FindParm(name);
		if (!at)
			return;
		int drop = at + 1 < m_iCount && !IsSwitch(m_Parms[at + 1]) ? 2 : 1;
		memmove(&m_Parms[at], &m_Parms[at + drop], sizeof(m_Parms[0]) * static_cast<size_t>(m_iCount - at - drop));
		m_iCount -= drop;
		Join();
	}

	void AppendParm(const char* name, const char* values) override
	{
		if (!name || !*name)
			return;
		RemoveParm(name);
		char line[MAX_LINE];
		size_t used = 0;
		if (Append(line, &used, m_szLine) && Append(line, &used, " ") && Append(line, &used, name) && values)
			Append(line, &used, " ") && Append(line, &used, values);
		CreateCmdLine(line);
	}

	const char* ParmValue(const char* name, const char* defaultValue) const override
	{
		int at = FindParm(name);
		if (!at || at + 1 >= m_iCount || IsSwitch(m_Parms[at + 1]))
			return defaultValue;
		return m_Parms[at + 1];
	}

	int ParmValue(const char* name, int defaultValue) const override
	{
		const char* value = ParmValue(name, static_cast<const char*>(nullptr));
		return value ? atoi(value) : defaultValue;
	}

	float ParmValue(const char* name, float defaultValue) const override
	{
		const char* value = ParmValue(name, static_cast<const char*>(nullptr));
		return value ? static_cast<float>(atof(value)) : defaultValue;
	}

	int ParmCount() const override { return m_iCount; }

	int FindParm(const char* name) const override
	{
		for (int i = 1; name && i < m_iCount; i++)
			if (strcasecmp(m_Parms[i], name) == 0)
				return i;
		return 0;
	}

	const char* GetParm(int index) const override
	{
		return index >= 0 && index < m_iCount ? m_Parms[index] : "";
	}

private:
	// text added to line at *used; false (the line cut) when it is full.
	static bool Append(char* line, size_t* used, const char* text)
	{
		size_t length = strlen(text);
		if (*used + length >= MAX_LINE)
		{
			line[*used] = '\0';
			return false;
		}
		memcpy(line + *used, text, length + 1);
		*used += length;
		return true;
	}

	static bool IsSwitch(const char* word) { return word[0] == '-' || word[0] == '+'; }

	void Split()
	{
		memcpy(m_szWords, m_szLine, sizeof(m_szWords));
		m_iCount = 0;
		char* at = m_szWords;
		while (*at && m_iCount < MAX_PARMS)
		{
			while (*at == ' ' || *at == '\t')
				*at++ = '\0';
			if (!*at)
				break;
			bool quoted = *at == '"';
			if (quoted)
				at++;
			m_Parms[m_iCount++] = at;
			while (*at && (quoted ? *at != '"' : *at != ' ' && *at != '\t'))
				at++;
			if (*at)
				*at++ = '\0';
		}
	}

	// The line made again from the words that are left.
	void Join()
	{
		char line[MAX_LINE] = "";
		size_t used = 0;
		for (int i = 0; i < m_iCount; i++)
			if ((i && !Append(line, &used, " ")) || !Append(line, &used, m_Parms[i]))
				break;
		CreateCmdLine(line);
	}

	char m_szLine[MAX_LINE] = "";
	char m_szWords[MAX_LINE] = "";
	const char* m_Parms[MAX_PARMS] = {};
	int m_iCount = 0;
};

CCommandLine s_CommandLine;
} // namespace

SRC_EXPORT ICommandLine* CommandLine_Tier0()
{
	return &s_CommandLine;
}
