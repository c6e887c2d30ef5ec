// User messages as the engine receives them, and what clients would show:
// message 77 as text, message 98 as a screen fade. Also the log.

#include "GoldSrcSim.h"
#include "SimEngine.h"

#include <string.h>

namespace
{
// A client localizes a text that begins with '#'.
std::string RenderArgument(const std::string& text)
{
	if (!text.empty() && text[0] == '#')
		return "<loc:" + text + ">";
	return text;
}
} // namespace

// The first string is a format: "%s" takes the next string; every other
// conversion is shown as "<fmt:%x>" so that text acting as a format shows.
// A first string that begins with '#' is a localization key.
std::string CGoldSrcSim::RenderTextMessage(const std::vector<std::string>& strings)
{
	if (strings.empty())
		return std::string();
	const std::string& format = strings[0];
	if (!format.empty() && format[0] == '#')
	{
		std::string out = "<loc:" + format;
		for (size_t i = 1; i < strings.size(); i++)
			out += "|" + RenderArgument(strings[i]);
		return out + ">";
	}
	std::string out;
	size_t next = 1;
	for (size_t i = 0; i < format.size(); i++)
	{
		char c = format[i];
		if (c != '%')
		{
			out += c;
			continue;
		}
		if (i + 1 >= format.size())
		{
			out += "<fmt:%>";
			break;
		}
		char conversion = format[++i];
		if (conversion == '%')
			out += '%';
		else if (conversion == 's' && next < strings.size())
			out += RenderArgument(strings[next++]);
		else
			out += std::string("<fmt:%") + conversion + ">";
	}
	return out;
}

namespace
{
// The bytes a write takes in the message buffer: an angle is one byte, a
// coordinate and an entity a short, a string its text and the terminator.
int WriteBytes(const SimMsgWrite& write)
{
	switch (write.eKind)
	{
	case SimMsgWrite::BYTE:
	case SimMsgWrite::CHAR:
	case SimMsgWrite::ANGLE:
		return 1;
	case SimMsgWrite::SHORT:
	case SimMsgWrite::COORD:
	case SimMsgWrite::ENTITY:
		return 2;
	case SimMsgWrite::LONG:
		return 4;
	case SimMsgWrite::STRING:
		return static_cast<int>(write.strValue.size()) + 1;
	}
	return 0;
}

bool IsForOneClient(int dest)
{
	return dest == MSG_ONE || dest == MSG_ONE_UNRELIABLE;
}
} // namespace

// As the engine's: one user message number per name, from 64 on; a name
// over 11 characters, a size over 192 or a full table gets 0.
int CGoldSrcSim::EngRegUserMsg(const char* name, int size)
{
	if (!name || strlen(name) > 11 || size > SIM_MAX_USER_MESSAGE_BYTES || m_iNextUserMessage > 255)
		return 0;
	for (const auto& entry : m_UserMessages)
		if (entry.second.strName == name)
			return entry.first;
	int id = m_iNextUserMessage++;
	m_UserMessages[id] = { name, size };
	return id;
}

int CGoldSrcSim::UserMessageId(const char* name) const
{
	for (const auto& entry : m_UserMessages)
		if (name && entry.second.strName == name)
			return entry.first;
	return 0;
}

// The engine stops on a receiver for a broadcast or none for one client,
// on message type 0 and on a message begun while another is open.
void CGoldSrcSim::EngMessageBegin(int dest, int type, const float* origin, edict_t* receiver)
{
	std::string what = "pfnMessageBegin for message " + std::to_string(type) + " to destination " + std::to_string(dest);
	size_t faults = m_Errors.size();
	if (IsForOneClient(dest) && !receiver)
		Error(what + ": no receiver for one client");
	else if (!IsForOneClient(dest) && receiver)
		Error(what + ": a receiver for a broadcast");
	if (m_bMessageOpen)
	{
		Error(what + " while message " + std::to_string(m_CurrentMessage.iType) + " is open");
		m_CurrentMessage.bSent = false;
		m_Messages.push_back(m_CurrentMessage);
	}
	if (type == 0)
		Error(what + ": message type 0");
	m_bMessageOpen = true;
	m_CurrentMessage = SimUserMessage();
	m_CurrentMessage.iFrame = m_iFrame;
	m_CurrentMessage.iDest = dest;
	m_CurrentMessage.iType = type;
	m_CurrentMessage.iReceiver = receiver ? IndexOf(receiver) : 0;
	m_CurrentMessage.bHasOrigin = origin != nullptr;
	m_bMessageFaulted = m_Errors.size() != faults;
}

void CGoldSrcSim::EngWrite(const SimMsgWrite& write)
{
	if (!m_bMessageOpen)
	{
		ErrorOnce("a message write outside a message");
		return;
	}
	m_CurrentMessage.Writes.push_back(write);
}

// The engine's own message numbers pass as written. A user message must
// exist (else it is dropped with a console line) and keep its size: its
// registered size exactly, or at most 192 bytes when that is variable.
bool CGoldSrcSim::UserMessagePasses(const SimUserMessage& message)
{
	if (message.iType < SIM_FIRST_USER_MESSAGE)
		return true;
	auto found = m_UserMessages.find(message.iType);
	if (found == m_UserMessages.end())
	{
		Print("MessageEnd: unknown user message " + std::to_string(message.iType) + "\n");
		return false;
	}
	int bytes = 0;
	for (const SimMsgWrite& write : message.Writes)
		bytes += WriteBytes(write);
	const UserMessage& registered = found->second;
	std::string what = "pfnMessageEnd: user message " + registered.strName + " (" + std::to_string(message.iType) + ") of " +
		std::to_string(bytes) + " bytes";
	if (registered.iSize == SIM_VARIABLE_SIZE && bytes > SIM_MAX_USER_MESSAGE_BYTES)
	{
		Error(what + ", more than " + std::to_string(SIM_MAX_USER_MESSAGE_BYTES));
		return false;
	}
	if (registered.iSize != SIM_VARIABLE_SIZE && bytes != registered.iSize)
	{
		Error(what + ", registered with " + std::to_string(registered.iSize));
		return false;
	}
	return true;
}

// A message for one client goes into that client's channel: a receiver
// that is no client stops the engine, a slot without a connection has no
// channel to write to. So does a destination the engine does not know.
bool CGoldSrcSim::ReceiverHasChannel(const SimUserMessage& message)
{
	if (message.iDest < MSG_BROADCAST || message.iDest > MSG_SPEC)
	{
		Error("pfnMessageEnd: message " + std::to_string(message.iType) + " to destination " +
			std::to_string(message.iDest) + ", which the engine does not know");
		return false;
	}
	if (!IsForOneClient(message.iDest))
		return true;
	if (message.iReceiver < 1 || message.iReceiver > m_Config.iMaxClients)
	{
		Error("pfnMessageEnd: message " + std::to_string(message.iType) + " for one client to entity " +
			std::to_string(message.iReceiver) + ", which is not a client");
		return false;
	}
	return IsConnected(message.iReceiver);
}

void CGoldSrcSim::EngMessageEnd()
{
	if (!m_bMessageOpen)
	{
		ErrorOnce("pfnMessageEnd without a message");
		return;
	}
	m_bMessageOpen = false;
	SimUserMessage& message = m_CurrentMessage;
	// The engine writes nothing for a receiver the game marked a fake
	// client, before any other check.
	edict_t* receiver = message.iReceiver ? EdictAt(message.iReceiver) : nullptr;
	bool fake = receiver && (receiver->v.flags & FL_FAKECLIENT);
	size_t faults = m_Errors.size();
	message.bSent = !fake && UserMessagePasses(message) && ReceiverHasChannel(message);
	// The engine stopped at the begin already: one fault per message.
	if (m_bMessageFaulted)
		m_Errors.resize(faults);
	m_Messages.push_back(message);
	if (message.bSent)
		ShowMessage(message);
}

void CGoldSrcSim::ShowMessage(const SimUserMessage& message)
{
	if (message.iType == GS_MSG_TEXT)
	{
		SimTextMessage text;
		text.iFrame = m_iFrame;
		text.iReceiver = message.iReceiver;
		text.iDest = -1;
		if (!message.Writes.empty() && message.Writes[0].eKind == SimMsgWrite::BYTE)
			text.iDest = message.Writes[0].iValue;
		for (const SimMsgWrite& write : message.Writes)
			if (write.eKind == SimMsgWrite::STRING)
				text.Strings.push_back(write.strValue);
		text.strRendered = RenderTextMessage(text.Strings);
		m_TextMessages.push_back(text);
	}
	else if (message.iType == GS_MSG_SCREENFADE)
	{
		SimScreenFade fade = SimScreenFade();
		fade.iFrame = m_iFrame;
		fade.flTime = GetTime();
		fade.iReceiver = message.iReceiver;
		int shorts[3] = { 0, 0, 0 };
		int bytes[4] = { 0, 0, 0, 0 };
		size_t shortCount = 0, byteCount = 0;
		bool ordered = true;
		for (const SimMsgWrite& write : message.Writes)
		{
			if (write.eKind == SimMsgWrite::SHORT && byteCount == 0 && shortCount < 3)
				shorts[shortCount++] = write.iValue;
			else if (write.eKind == SimMsgWrite::BYTE && shortCount == 3 && byteCount < 4)
				bytes[byteCount++] = write.iValue;
			else
				ordered = false;
		}
		fade.bComplete = ordered && shortCount == 3 && byteCount == 4;
		fade.iDuration = shorts[0];
		fade.iHoldTime = shorts[1];
		fade.iFlags = shorts[2];
		fade.iRed = bytes[0];
		fade.iGreen = bytes[1];
		fade.iBlue = bytes[2];
		fade.iAlpha = bytes[3];
		m_Fades.push_back(fade);
	}
}

std::vector<std::string> CGoldSrcSim::ChatLines() const
{
	std::vector<std::string> lines;
	for (const SimTextMessage& text : m_TextMessages)
		if (text.iDest == HUD_PRINTTALK)
			lines.push_back(text.strRendered);
	return lines;
}

void CGoldSrcSim::EngAlert(int type, const std::string& text)
{
	m_Log.push_back({ m_iFrame, type, text });
}

bool CGoldSrcSim::LogContains(const char* text) const
{
	if (!text)
		return false;
	for (const SimLogLine& line : m_Log)
		if (line.strText.find(text) != std::string::npos)
			return true;
	return false;
}

void CGoldSrcSim::ClearRecords()
{
	m_strConsole.clear();
	m_Log.clear();
	m_ClientPrints.clear();
	m_Messages.clear();
	m_TextMessages.clear();
	m_Fades.clear();
	m_Packs.clear();
	m_CvarQueries.clear();
	m_CvarAnswers.clear();
	m_Executed.clear();
	m_ServerCommandTexts.clear();
	m_ServerPrints.clear();
	m_Kicks.clear();
	m_Bans.clear();
	m_Errors.clear();
}
