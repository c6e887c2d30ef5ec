// User messages as the engine receives them, and what clients would show:
// message 77 as text, message 98 as a screen fade. Also the log.

#include "GoldSrcSim.h"
#include "SimEngine.h"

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

void CGoldSrcSim::EngMessageBegin(int dest, int type, const float* origin, edict_t* receiver)
{
	if (m_bMessageOpen)
	{
		Error("pfnMessageBegin for message " + std::to_string(type) + " while message " + std::to_string(m_CurrentMessage.iType) + " is open");
		m_Messages.push_back(m_CurrentMessage);
	}
	if (dest == MSG_ONE && !receiver)
		Error("pfnMessageBegin: MSG_ONE without a receiver (message " + std::to_string(type) + ")");
	// A message for one client goes into his channel, which a fake client lacks.
	if ((dest == MSG_ONE || dest == MSG_ONE_UNRELIABLE) && receiver && IsFakeClient(IndexOf(receiver)))
		Error("pfnMessageBegin: message " + std::to_string(type) + " for one client to fake client " +
			std::to_string(IndexOf(receiver)) + ": SZ_GetSpace: tried to write to an uninitialized sizebuf_t");
	m_bMessageOpen = true;
	m_CurrentMessage = SimUserMessage();
	m_CurrentMessage.iFrame = m_iFrame;
	m_CurrentMessage.iDest = dest;
	m_CurrentMessage.iType = type;
	m_CurrentMessage.iReceiver = receiver ? IndexOf(receiver) : 0;
	m_CurrentMessage.bHasOrigin = origin != nullptr;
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

void CGoldSrcSim::EngMessageEnd()
{
	if (!m_bMessageOpen)
	{
		ErrorOnce("pfnMessageEnd without a message");
		return;
	}
	m_bMessageOpen = false;
	const SimUserMessage& message = m_CurrentMessage;
	m_Messages.push_back(message);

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
