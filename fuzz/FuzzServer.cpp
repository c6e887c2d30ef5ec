#include "FuzzServer.h"

#include <stdio.h>
#include <stdlib.h>

const char* const g_FuzzCheckedCvars[] = {
	"cl_movespeedkey", "cl_pitchspeed", "cl_showevents", "cl_pmanstats", "cl_lc", "cl_lw", "d_spriteskip",
	"gl_monolights", "gl_picmip", "s_show", "s_a3d", "lightgamma", "texgamma", "cl_showerror",
};
const int g_iFuzzCheckedCvarCount = sizeof(g_FuzzCheckedCvars) / sizeof(g_FuzzCheckedCvars[0]);

namespace
{
bool IsControl(unsigned char c)
{
	return c < 32 || c == 127;
}
} // namespace

std::string FuzzShown(const std::string& text)
{
	std::string out = "\"";
	for (unsigned char c : text)
	{
		if (c >= 32 && c < 127 && c != '\\')
			out += static_cast<char>(c);
		else
		{
			char hex[8];
			snprintf(hex, sizeof(hex), "\\x%02x", c);
			out += hex;
		}
	}
	return out + "\"";
}

void CFuzzServer::Broken(const std::string& what, const std::string& text)
{
	fprintf(stderr, "invariant broken: %s: %s\n", what.c_str(), FuzzShown(text).c_str());
	fflush(stderr);
	abort();
}

CFuzzServer& CFuzzServer::ForInput(int clients, float frameTime)
{
	// Never destroyed: an unload at exit would pull the counters away.
	static CFuzzServer* s_pServer = new CFuzzServer(clients, frameTime);
	s_pServer->BeginInput();
	return *s_pServer;
}

CFuzzServer::CFuzzServer(int clients, float frameTime) : m_iClients(clients)
{
	SimConfig config;
	config.strGameLibrary = VRL_GS_SHIM;
	config.strStandinLibrary = VRL_STANDIN_CS;
	config.strGameDir = VRL_STANDIN_GAMEDIR;
	config.iMaxClients = clients > 4 ? clients : 4;
	config.flFrameTime = frameTime;
	// Players and little else: every frame asks about each entity per client.
	config.iMaxEntities = config.iMaxClients + 8;
	if (!m_Sim.Load(config) || !m_Sim.HasStandin() || !m_Sim.StartMap("vrl_fuzz"))
		Broken("the library did not load", m_Sim.GetError());
	LearnOwnTexts();
}

void CFuzzServer::LearnOwnTexts()
{
	// The replies of several lines the library gives to plain commands are
	// its own text: no line break in them comes from outside.
	if (m_Sim.ConnectClient("Learner", "STEAM_0:0:999", 1, true) != 1)
		Broken("a client was refused", "Learner");
	for (const char* line : { "vorlin", "vorlin version", "vorlin author", "vorlin url", "vorlin show", "vorlin cvars", "vorlin x" })
	{
		m_Sim.ClientCommand(1, line);
		m_Sim.ServerConsole(line);
	}
	m_Sim.ServerConsole("showheadrev");
	for (const SimClientPrint& print : m_Sim.ClientPrints())
		m_OwnTexts.push_back(print.strText);
	for (const std::string& text : m_Sim.ServerPrints())
		m_OwnTexts.push_back(text);
	m_Sim.DisconnectClient(1);
	m_Sim.ClearRecords();
}

void CFuzzServer::BeginInput()
{
	m_bGameFaults = false;
	m_Outside.clear();
	m_Queries.clear();
	m_Chat.clear();
	m_Sim.ClearRecords();
	for (int slot = 1; slot <= m_Sim.GetConfig().iMaxClients; slot++)
		if (m_Sim.IsConnected(slot))
			m_Sim.DisconnectClient(slot);
	for (const char* line : { "vrl_wh 1", "vrl_antinoflash 1", "vrl_cvarcheck 2" })
		m_Sim.ServerConsole(line);
	for (int slot = 1; slot <= m_iClients; slot++)
	{
		std::string name = "P" + std::to_string(slot);
		std::string auth = "STEAM_0:0:" + std::to_string(1000 + slot);
		if (m_Sim.ConnectClient(name.c_str(), auth.c_str(), slot, true) != slot)
			Broken("a client was refused", name);
		m_Sim.SetTeam(slot, slot % 2 + 1);
		m_Sim.SetOrigin(slot, 100.0f * slot, 0.0f, 36.0f);
	}
	Check();
}

void CFuzzServer::Outside(const std::string& text)
{
	if (text.find_first_of("\r\n") != std::string::npos)
		m_Outside.push_back(text);
}

void CFuzzServer::Frame()
{
	m_Sim.RunFrame();
	Check();
}

void CFuzzServer::Frames(int count)
{
	for (int i = 0; i < count; i++)
		Frame();
}

void CFuzzServer::Console(const std::string& line)
{
	m_Sim.ServerConsole(line.c_str());
	Check();
}

bool CFuzzServer::FromOutside(const std::string& text, size_t lineBreak) const
{
	// The break and two bytes on each side as some outside text has them.
	if (lineBreak < 2 || lineBreak + 3 > text.size())
		return false;
	std::string around = text.substr(lineBreak - 2, 5);
	for (const std::string& outside : m_Outside)
		if (outside.find(around) != std::string::npos)
			return true;
	return false;
}

void CFuzzServer::CheckLine(const char* where, const std::string& text, bool chat)
{
	// A chat line holds no control character at all (the client shows it
	// in the chat area); a console or log line ends with its line end and
	// holds no line break of outside text.
	if (!chat)
		for (const std::string& own : m_OwnTexts)
			if (text == own)
				return;
	size_t length = text.size();
	if (length > 0 && text[length - 1] == '\n')
		length--;
	for (size_t i = 0; i < length; i++)
	{
		unsigned char c = static_cast<unsigned char>(text[i]);
		if (chat && IsControl(c))
			Broken(std::string(where) + " holds a control character", text);
		if (!chat && (c == '\r' || c == '\n') && (c == '\r' || FromOutside(text, i)))
			Broken(std::string(where) + " holds a line break of outside text", text);
	}
}

void CFuzzServer::CheckServerCommand(const std::string& text)
{
	// The only command the library gives the server is a kick, as one
	// command: kick #USERID "REASON" and line ends (an empty line runs
	// nothing), the reason without quotes or control characters, so nothing
	// of it runs as a command.
	int commands = 0;
	for (const std::string& command : CGoldSrcSim::SplitCommands(text))
		commands += command.find_first_not_of(" \t") != std::string::npos ? 1 : 0;
	if (commands != 1)
		Broken("a server command that is " + std::to_string(commands) + " commands", text);
	const std::string head = "kick #";
	if (text.compare(0, head.size(), head) != 0)
		Broken("a server command that is no kick", text);
	size_t i = head.size();
	size_t digits = i;
	while (i < text.size() && text[i] >= '0' && text[i] <= '9')
		i++;
	if (i == digits || text.compare(i, 2, " \"") != 0)
		Broken("a kick without its user id and opening quote", text);
	i += 2;
	size_t close = text.find('"', i);
	if (close == std::string::npos)
		Broken("a kick without its closing quote", text);
	for (size_t k = i; k < close; k++)
		if (IsControl(static_cast<unsigned char>(text[k])))
			Broken("a kick reason with a control character", text);
	if (close + 1 >= text.size() || text.find_first_not_of('\n', close + 1) != std::string::npos)
		Broken("a kick with more than line ends after the closing quote", text);
}

void CFuzzServer::Check()
{
	for (const std::string& text : m_Sim.ServerCommandTexts())
		CheckServerCommand(text);
	for (const std::string& text : m_Sim.ServerPrints())
		CheckLine("a server console line", text, false);
	for (const SimClientPrint& print : m_Sim.ClientPrints())
		CheckLine("a client console line", print.strText, false);
	for (const SimLogLine& line : m_Sim.LogLines())
		CheckLine("a log line", line.strText, false);
	for (const SimTextMessage& message : m_Sim.TextMessages())
	{
		// The text rides as the argument of a fixed "%s": the client reads
		// none of it as a format or a key.
		if (message.Strings.size() != 2 || message.Strings[0] != "%s")
			Broken("a text message whose format is not a plain \"%s\"",
				message.Strings.empty() ? std::string() : message.Strings[0]);
		CheckLine("a chat line", message.Strings[1], true);
		m_Chat.push_back(message.Strings[1]);
	}
	// An engine fault the library caused (a bad edict, an entry not its own...).
	if (!m_Sim.Errors().empty() && !m_bGameFaults)
		Broken("an engine fault", m_Sim.Errors()[0]);
	m_Queries.insert(m_Queries.end(), m_Sim.CvarQueries().begin(), m_Sim.CvarQueries().end());
	// Records of a long run would fill the memory: each is read once.
	m_Sim.ClearRecords();
	m_Sim.ClearGameCalls();
}
