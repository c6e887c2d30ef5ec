// The engine server interface and the user messages it carries.

#include "SrcSimParts.h"

#include "SrcSimText.h"

#include <string.h>

int CSrcSimEngine::GetPlayerUserId(const edict_t* edict)
{
	return m_pSim->GetUserId(m_pSim->IndexOf(edict));
}

// The pointer leads into the client's own record, so it lasts only as long as that string is left
// unchanged. A slot without a connected client gives null, not an empty string.
const char* CSrcSimEngine::GetPlayerNetworkIDString(const edict_t* edict)
{
	const CSourceSim::Client* client = m_pSim->ClientAt(m_pSim->IndexOf(edict));
	return client && client->bConnected ? client->Desc.strAuthId.c_str() : nullptr;
}

int CSrcSimEngine::IndexOfEdict(const edict_t* edict)
{
	int index = m_pSim->IndexOf(edict);
	// A negative index becomes 0 either way, but only a non-null pointer is recorded as an error.
	// The caller cannot tell that 0 from entity 0.
	if (edict && index < 0)
		m_pSim->Error("IndexOfEdict with a pointer that is no edict");
	return index < 0 ? 0 : index;
}

edict_t* CSrcSimEngine::PEntityOfEntIndex(int index)
{
	edict_t* edict = m_pSim->EdictOf(index);
	return edict && !edict->IsFree() ? edict : nullptr;
}

INetChannelInfo* CSrcSimEngine::GetPlayerNetInfo(int playerIndex)
{
	CSourceSim::Client* client = m_pSim->ClientAt(playerIndex);
	// The client record keeps ownership of the channel; the caller only borrows it.
	return client && client->bConnected ? client->pNetChannel.get() : nullptr;
}

const CSteamID* CSrcSimEngine::GetClientSteamID(edict_t* edict)
{
	const CSourceSim::Client* client = m_pSim->ClientAt(m_pSim->IndexOf(edict));
	// A connected client whose id is still 0 is answered with null, so a caller that gets a
	// pointer has an id to read.
	if (!client || !client->bConnected || client->SteamId.m_unAll64Bits == 0)
		return nullptr;
	return &client->SteamId;
}

// A log line: the server's log and its console.
void CSrcSimEngine::LogPrint(const char* text)
{
	if (!text)
	{
		m_pSim->Error("LogPrint with null");
		return;
	}
	std::string line = text;
	// One newline at the end is taken off for the log and put back for the console: "a\n" is kept
	// as "a" and printed as "a\n", and so is a bare "a".
	if (!line.empty() && line.back() == '\n')
		line.pop_back();
	m_pSim->m_LogLines.push_back(line);
	m_pSim->Print(line + "\n");
}

// The engine takes whole lines only, as its buffer runs them.
void CSrcSimEngine::ServerCommand(const char* text)
{
	if (!text)
	{
		m_pSim->Error("ServerCommand with null");
		return;
	}
	size_t length = strlen(text);
	// The length is tested first, since text[length - 1] would read before an empty string.
	// "status\n" and "status;" pass; "status" is only reported on the console.
	if (length == 0 || (text[length - 1] != '\n' && text[length - 1] != ';'))
	{
		m_pSim->Print(std::string("ServerCommand: \"") + text + "\" is not terminated, ignored\n");
		return;
	}
	m_pSim->AppendCommand(text);
}

bf_write* CSrcSimEngine::UserMessageBegin(IRecipientFilter* filter, int msgType)
{
	// Messages cannot nest: the record, the buffer and the writer are single members, and a second
	// begin would overwrite the message being written.
	if (m_bMessageOpen)
	{
		m_pSim->Error("UserMessageBegin while a message is open");
		return nullptr;
	}
	if (!filter)
	{
		m_pSim->Error("UserMessageBegin without a recipient filter");
		return nullptr;
	}
	// A fresh record drops the recipients and data of the message before.
	m_Message = SrcUserMessage();
	m_Message.iFrame = m_pSim->GetFrame();
	m_Message.iType = msgType;
	m_Message.bReliable = filter->IsReliable();
	int count = filter->GetRecipientCount();
	for (int i = 0; i < count; i++)
	{
		int index = filter->GetRecipientIndex(i);
		// Client indexes run from 1 to iMaxClients. A bad recipient is recorded as an error but
		// still listed below, so the stored message shows what the sender asked for.
		if (index < 1 || index > m_pSim->GetConfig().iMaxClients || !m_pSim->IsConnected(index))
			m_pSim->Error("user message to " + std::to_string(index) + ", which is no connected client");
		m_Message.Recipients.push_back(index);
	}
	memset(m_MessageData, 0, sizeof(m_MessageData));
	m_Writer.StartWriting(m_MessageData, sizeof(m_MessageData));
	m_bMessageOpen = true;
	// The caller writes through this pointer until MessageEnd. It is the same writer for each
	// message, so it must not be kept for later use.
	return &m_Writer;
}

namespace
{
// Reads what a writer wrote: bits least significant first.
class CBitReader
{
public:
	// The data is not copied and must outlive the reader. The length is in bits, as a message need
	// not end on a whole byte.
	CBitReader(const unsigned char* data, int bits) : m_pData(data), m_iBits(bits), m_iAt(0) {}
	// Takes 8 bits from whatever bit it stands at: at position 10 the first one is bit 2 of byte 1
	// (10 >> 3 and 10 & 7). With fewer than 8 bits left it fails and does not move.
	bool ReadByte(int* value)
	{
		if (m_iAt + 8 > m_iBits)
			return false;
		int out = 0;
		for (int i = 0; i < 8; i++, m_iAt++)
			out |= ((m_pData[m_iAt >> 3] >> (m_iAt & 7)) & 1) << i;
		*value = out;
		return true;
	}
	// Fails when the bits run out before a zero byte; out then holds the characters read so far.
	bool ReadString(std::string* out)
	{
		out->clear();
		int c;
		while (ReadByte(&c))
		{
			if (c == 0)
				return true;
			*out += static_cast<char>(c);
		}
		return false;
	}
	bool AtEnd() const { return m_iAt == m_iBits; }

private:
	const unsigned char* m_pData;
	int m_iBits;
	int m_iAt;
};
} // namespace

void CSrcSimEngine::MessageEnd()
{
	if (!m_bMessageOpen)
	{
		m_pSim->Error("MessageEnd without UserMessageBegin");
		return;
	}
	// Cleared before the early returns below, so that a malformed chat message does not block the
	// next UserMessageBegin.
	m_bMessageOpen = false;
	m_Message.iBits = m_Writer.GetNumBitsWritten();
	m_Message.bOverflowed = m_Writer.IsOverflowed();
	// Copied out because the next message reuses the buffer.
	m_Message.Data.assign(m_MessageData, m_MessageData + m_Writer.GetNumBytesWritten());
	if (m_Message.bOverflowed)
		m_pSim->Error("user message " + std::to_string(m_Message.iType) + " overflowed");
	// Stored before the chat is decoded: a message that overflowed or does not parse is still on
	// record, though the latter gives no chat line.
	m_pSim->m_Messages.push_back(m_Message);
	if (m_Message.iType != SRC_USERMSG_SAYTEXT)
		return;
	// Chat: the sender's entity index, the text, the chat flag.
	CBitReader reader(m_MessageData, m_Message.iBits);
	SrcChatLine line;
	line.iFrame = m_Message.iFrame;
	line.Recipients = m_Message.Recipients;
	int flag = 0;
	// The reads run left to right in the order of the fields and stop at the first failure. The
	// text "hi" needs 1 + 3 + 1 bytes, 40 bits in all; a 41st bit makes AtEnd fail.
	if (!reader.ReadByte(&line.iSender) || !reader.ReadString(&line.strText) || !reader.ReadByte(&flag) || !reader.AtEnd())
	{
		m_pSim->Error("chat message not as the client reads it (byte, text, byte)");
		return;
	}
	line.strRendered = SrcRenderChatText(line.strText, flag);
	m_pSim->m_ChatLines.push_back(line);
}

void CSrcSimEngine::ClientPrintf(edict_t* edict, const char* text)
{
	int slot = m_pSim->IndexOf(edict);
	// A null text is recorded as the same error as an unconnected client.
	if (!m_pSim->IsConnected(slot) || !text)
	{
		m_pSim->Error("ClientPrintf to no connected client");
		return;
	}
	m_pSim->m_ClientPrints.push_back(SrcClientPrint{m_pSim->GetFrame(), slot, text});
}

const char* CSrcSimEngine::GetClientConVarValue(int clientIndex, const char* name)
{
	const CSourceSim::Client* client = m_pSim->ClientAt(clientIndex);
	if (!client || !client->bConnected || !name)
		return "";
	auto found = client->Cvars.find(name);
	// The value is copied into a member that the next successful lookup overwrites, so a caller
	// must copy the result to keep it. A variable the client does not have reads as an empty
	// string.
	m_strValue = found != client->Cvars.end() ? found->second : "";
	return m_strValue.c_str();
}
