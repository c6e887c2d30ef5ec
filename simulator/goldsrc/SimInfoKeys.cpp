// The engine's info buffers ("\key\value" pairs) and the numeric write of a
// server variable: what a Metamod asks of the engine at start-up (its mm_*
// keys in the local info, whether the server is dedicated, its debug level).

#include "GoldSrcSim.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

void CGoldSrcSim::FillInfoBuffers()
{
	snprintf(m_szLocalInfo, sizeof(m_szLocalInfo), "%s", m_Config.strLocalInfo.c_str());
	m_szServerInfo[0] = '\0';
	m_szNoInfo[0] = '\0';
	m_strInfoValue.clear();
}

// Null: the local info; the world: the server info; a client slot: that
// client's user info; any other entity has an empty buffer.
char* CGoldSrcSim::EngInfoKeyBuffer(edict_t* edict)
{
	if (!edict)
		return m_szLocalInfo;
	int index = IndexOf(edict);
	if (index == 0)
		return m_szServerInfo;
	Client* client = ClientAt(index);
	if (client)
		return client->szInfo;
	return m_szNoInfo;
}

char* CGoldSrcSim::EngInfoKeyValue(char* buffer, const char* key)
{
	m_strInfoValue.clear();
	if (!buffer || !key)
	{
		ErrorOnce("pfnInfoKeyValue without a buffer or a key");
		return &m_strInfoValue[0];
	}
	// Pairs of words, each word after a backslash; keys compare exactly.
	const char* at = buffer;
	while (*at == '\\')
	{
		const char* name = at + 1;
		const char* nameEnd = strchr(name, '\\');
		if (!nameEnd)
			break;
		const char* value = nameEnd + 1;
		const char* valueEnd = strchr(value, '\\');
		if (!valueEnd)
			valueEnd = value + strlen(value);
		if ((size_t)(nameEnd - name) == strlen(key) && strncmp(name, key, strlen(key)) == 0)
		{
			m_strInfoValue.assign(value, valueEnd);
			break;
		}
		at = valueEnd;
	}
	return &m_strInfoValue[0];
}

// A variable the engine does not know is left alone. The value is written
// as the engine writes it: a whole number without decimals, else "%f".
void CGoldSrcSim::EngCvarSetFloat(const char* name, float value)
{
	if (!name)
		return;
	CvarNode* node = FindNode(name);
	if (!node)
		return;
	char text[32];
	if (fabs(value - (double)(int)value) >= 0.000001)
		snprintf(text, sizeof(text), "%f", value);
	else
		snprintf(text, sizeof(text), "%d", (int)value);
	SetNodeValue(node, text);
}
