// The server console: the command buffer, the engine's word splitting,
// built-in commands, commands the game registered, and server variables.

#include "GoldSrcSim.h"
#include "SimEngine.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace
{
enum
{
	MAX_COMMANDS_PER_PASS = 10000, // an alias loop must not hang a test
};

const char* const BUILTINS[] = { "kick", "banid", "echo" };

std::string Lower(const char* text)
{
	// Null becomes an empty string. Only A to Z are changed, so the result does not depend on the
	// locale and bytes above 127 pass through.
	std::string out(text ? text : "");
	for (char& c : out)
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
	return out;
}

bool IsBuiltin(const std::string& lowerName)
{
	for (const char* name : BUILTINS)
		if (lowerName == name)
			return true;
	return false;
}

bool IsBlank(char c)
{
	// The cast matters where char is signed: a byte such as 0xE9 would be negative and count as
	// blank. Line end and terminator are left out because Tokenize stops at them instead of
	// skipping them.
	return static_cast<unsigned char>(c) <= ' ' && c != '\n' && c != '\0';
}

// Length of the first command of text: up to a ';' outside quotes or a
// line end (a line end ends a command even inside quotes).
size_t CommandLength(const std::string& text)
{
	bool quoted = false;
	for (size_t i = 0; i < text.size(); i++)
	{
		char c = text[i];
		if (c == '"')
			quoted = !quoted;
		else if (c == '\n' || (c == ';' && !quoted))
			return i;
	}
	return text.size();
}

std::string JoinWords(const std::vector<std::string>& words, size_t first)
{
	// A first past the last word gives an empty string. The quotes are gone by now, so the result
	// can differ from the typed text.
	std::string out;
	for (size_t i = first; i < words.size(); i++)
	{
		if (i > first)
			out += ' ';
		out += words[i];
	}
	return out;
}
} // namespace

// Splits one line into words and keeps the raw text after the first word in args. For say "a b" c
// the words are say, a b and c, while args is "a b" c with its quotes.
void CGoldSrcSim::Tokenize(const std::string& line, std::vector<std::string>* words, std::string* args)
{
	words->clear();
	args->clear();
	size_t i = 0;
	size_t n = line.size();
	while (true)
	{
		while (i < n && IsBlank(line[i]))
			i++;
		if (i >= n || line[i] == '\n' || line[i] == '\0')
			break;
		// True only when the second word is about to be read, so args is taken once and stays
		// empty for a command without arguments.
		if (words->size() == 1)
		{
			// The text after the command name, as typed.
			size_t end = line.find('\n', i);
			*args = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
		}
		std::string word;
		if (line[i] == '"')
		{
			// A quoted word may hold blanks or be empty. A missing closing quote ends it at the
			// line end, which is left in place so that the outer loop stops there.
			i++;
			while (i < n && line[i] != '"' && line[i] != '\n')
				word += line[i++];
			if (i < n && line[i] == '"')
				i++;
		}
		else
		{
			// A quote inside an unquoted word is an ordinary character: a"b stays one word.
			while (i < n && static_cast<unsigned char>(line[i]) > ' ')
				word += line[i++];
		}
		words->push_back(word);
	}
}

std::vector<std::string> CGoldSrcSim::SplitCommands(const std::string& text)
{
	std::vector<std::string> commands;
	size_t pos = 0;
	while (pos < text.size())
	{
		std::string rest = text.substr(pos);
		size_t len = CommandLength(rest);
		commands.push_back(rest.substr(0, len));
		// The extra one steps over the separator. With "a;b\n" pos goes 0, 2, 4 and the result is
		// a and b. Empty commands are kept here; ExecuteLine drops them.
		pos += len + 1;
	}
	return commands;
}

void CGoldSrcSim::Print(const std::string& text)
{
	m_strConsole += text;
}

bool CGoldSrcSim::ConsoleContains(const char* text) const
{
	return text && m_strConsole.find(text) != std::string::npos;
}

void CGoldSrcSim::AppendCommand(const char* text)
{
	if (text)
		m_strCommandBuffer += text;
}

// The engine takes only complete lines from the game.
void CGoldSrcSim::EngServerCommand(const char* text)
{
	if (!text)
	{
		ErrorOnce("pfnServerCommand with null");
		return;
	}
	// Recorded before the check below, so the list also holds texts that are refused.
	m_ServerCommandTexts.push_back(text);
	size_t len = strlen(text);
	if (len == 0 || (text[len - 1] != '\n' && text[len - 1] != ';'))
	{
		Print(std::string("Error, bad server command ") + text + "\n");
		return;
	}
	m_strCommandBuffer += text;
}

void CGoldSrcSim::ExecuteCommandBuffer()
{
	int count = 0;
	while (!m_strCommandBuffer.empty())
	{
		// Empty commands count too. On giving up, the rest of the text stays in the buffer for the
		// next pass.
		if (++count > MAX_COMMANDS_PER_PASS)
		{
			ErrorOnce("command buffer does not drain");
			return;
		}
		size_t len = CommandLength(m_strCommandBuffer);
		std::string line = m_strCommandBuffer.substr(0, len);
		// The command leaves the buffer before it runs, since running it may append more text or
		// start another pass. The separator goes with it, if there is one; the last command may
		// have none.
		m_strCommandBuffer.erase(0, len < m_strCommandBuffer.size() ? len + 1 : len);
		ExecuteLine(line, SimExecutedCommand::BUFFER);
	}
}

// Typed text runs after what the buffer already holds, and whatever it
// appends runs in the same pass, as one pass of the engine's buffer would.
void CGoldSrcSim::ServerConsole(const char* text)
{
	ExecuteCommandBuffer();
	for (const std::string& line : SplitCommands(text ? text : ""))
		ExecuteLine(line, SimExecutedCommand::CONSOLE);
	ExecuteCommandBuffer();
}

void CGoldSrcSim::ExecuteLine(const std::string& line, SimExecutedCommand::Source source)
{
	SimExecutedCommand record;
	std::string args;
	Tokenize(line, &record.Words, &args);
	if (record.Words.empty())
		return;
	// A command's handler may cause another line to be executed, so the outer command's words and
	// arguments are put back at the end.
	CmdState saved = m_Cmd;
	m_Cmd.Words = record.Words;
	m_Cmd.strArgs = args;
	record.iFrame = m_iFrame;
	record.eSource = source;
	record.eKind = SimExecutedCommand::UNKNOWN;
	record.strLine = line;
	// The list holds a copy of the record, so the kind is written through this index, and before
	// the command runs.
	size_t at = m_Executed.size();
	m_Executed.push_back(record);

	std::string name = Lower(record.Words[0].c_str());
	auto command = m_Commands.find(name);
	CvarNode* node = FindNode(name.c_str());
	// The order decides which meaning a name gets: built-in command, then registered command, then
	// variable. Lookup uses the lowered name, so case does not matter.
	if (IsBuiltin(name))
	{
		m_Executed[at].eKind = SimExecutedCommand::BUILTIN;
		RunBuiltin(record.Words, line);
	}
	else if (command != m_Commands.end())
	{
		m_Executed[at].eKind = SimExecutedCommand::REGISTERED;
		CSimGameCall call(m_pWatch);
		command->second();
	}
	else if (node)
	{
		m_Executed[at].eKind = SimExecutedCommand::CVAR;
		// A name alone prints the value. Otherwise only the second word is stored: x 1 2 sets x to
		// 1.
		if (record.Words.size() == 1)
			Print("\"" + node->strName + "\" is \"" + node->strValue + "\"\n");
		else
			SetNodeValue(node, record.Words[1].c_str());
	}
	else
	{
		Print("Unknown command: " + record.Words[0] + "\n");
	}
	m_Cmd = saved;
}

bool CGoldSrcSim::RunBuiltin(const std::vector<std::string>& words, const std::string& line)
{
	// The names tested here must match BUILTINS, since ExecuteLine comes here only for names in
	// that list.
	const std::string name = Lower(words[0].c_str());
	if (name == "kick")
	{
		Kick(words);
		return true;
	}
	if (name == "banid")
	{
		if (words.size() < 2)
		{
			Print("Usage: banid <minutes> <#userid>\n");
			return true;
		}
		// With two arguments the id is the second, with one it is the first: banid 5 #12 and banid
		// #12 both give 12. The ban is only recorded; no client is dropped here.
		const std::string& id = words.size() > 2 ? words[2] : words[1];
		m_Bans.push_back({ m_iFrame, atoi(id.c_str() + (id[0] == '#' ? 1 : 0)), line });
		return true;
	}
	if (name == "echo")
	{
		Print(m_Cmd.strArgs + "\n");
		return true;
	}
	return false;
}

// kick #<userid> [reason...] | kick # <userid> [reason...] | kick <name> [reason...]
void CGoldSrcSim::Kick(const std::vector<std::string>& words)
{
	if (words.size() < 2)
	{
		Print("Usage: kick < name > | < # userid >\n");
		return;
	}
	// Slot 0 means that nobody was found, which is why the search by name starts at 1.
	int slot = 0;
	size_t reasonAt = 2;
	if (words[1][0] == '#')
	{
		const char* id = words[1].c_str() + 1;
		// The splitter makes two words of "# 7", so the id is then the next word and the reason
		// starts one later: kick # 7 flood gives id 7 and reason flood, as kick #7 flood does. A
		// lone # finds nobody.
		if (!*id && words.size() > 2)
		{
			id = words[2].c_str();
			reasonAt = 3;
		}
		slot = *id ? FindSlotByUserId(atoi(id)) : 0;
	}
	else
	{
		for (size_t i = 1; i < m_Clients.size(); i++)
			if (m_Clients[i].bConnected && strcasecmp(m_Clients[i].szName, words[1].c_str()) == 0)
			{
				slot = static_cast<int>(i);
				break;
			}
	}
	if (!slot)
	{
		Print("Client not found\n");
		return;
	}
	std::string reason = JoinWords(words, reasonAt);
	// The record and the message read the user id and name from the slot, so both come before
	// DropClient.
	m_Kicks.push_back({ m_iFrame, slot, m_Clients[slot].iUserId, m_Clients[slot].szName, reason });
	Print(std::string("Kicked ") + m_Clients[slot].szName + " (" + reason + ")\n");
	DropClient(slot);
}

bool CGoldSrcSim::HasServerCommand(const char* name) const
{
	return m_Commands.find(Lower(name)) != m_Commands.end();
}

void CGoldSrcSim::EngAddServerCommand(const char* name, void (*handler)())
{
	if (!name || !*name || !handler)
	{
		ErrorOnce("pfnAddServerCommand without a name or a handler");
		return;
	}
	std::string key = Lower(name);
	if (IsBuiltin(key) || m_Commands.count(key) || FindNode(name))
	{
		Print(std::string("Cmd_AddCommand: ") + name + " already defined\n");
		return;
	}
	// The key is lowered for lookup, while m_RegisteredOrder keeps the spelling the game gave.
	m_Commands[key] = handler;
	m_RegisteredOrder.push_back(name);
}

CGoldSrcSim::CvarNode* CGoldSrcSim::FindNode(const char* name)
{
	auto found = m_Cvars.find(Lower(name));
	return found != m_Cvars.end() ? found->second : nullptr;
}

const CGoldSrcSim::CvarNode* CGoldSrcSim::FindNode(const char* name) const
{
	auto found = m_Cvars.find(Lower(name));
	return found != m_Cvars.end() ? found->second : nullptr;
}

CGoldSrcSim::CvarNode* CGoldSrcSim::CreateNode(const char* name, const char* value, int flags)
{
	// The record's name and string point into this node's own strings, so the node must stay at
	// one address; the map holds only a pointer to it.
	CvarNode* node = new CvarNode();
	node->strName = name;
	memset(&node->Own, 0, sizeof(node->Own));
	node->Own.name = node->strName.c_str();
	node->Own.flags = flags;
	node->pCvar = &node->Own;
	m_Cvars[Lower(name)] = node;
	SetNodeValue(node, value);
	return node;
}

void CGoldSrcSim::SetNodeValue(CvarNode* node, const char* value)
{
	node->strValue = value ? value : "";
	// Assigning the text may move its storage, so the record's pointer is taken again on each
	// change. Text that is not a number gives the value 0.
	node->pCvar->string = node->strValue.c_str();
	node->pCvar->value = static_cast<float>(atof(node->strValue.c_str()));
}

void CGoldSrcSim::SetCvar(const char* name, const char* value)
{
	if (!name || !*name)
		return;
	CvarNode* node = FindNode(name);
	// An unknown name creates a variable with no flags, unlike EngCvarSetFloat, which leaves it
	// alone.
	if (!node)
		CreateNode(name, value, 0);
	else
		SetNodeValue(node, value);
}

const char* CGoldSrcSim::GetCvar(const char* name) const
{
	const CvarNode* node = FindNode(name);
	// Null tells an unknown variable from an empty one; EngCvarGetString returns "" for both.
	return node ? node->pCvar->string : nullptr;
}

const cvar_t* CGoldSrcSim::FindCvar(const char* name) const
{
	const CvarNode* node = FindNode(name);
	return node ? node->pCvar : nullptr;
}

// The engine keeps the game's record and owns its text from now on.
void CGoldSrcSim::EngCvarRegister(cvar_t* cvar)
{
	if (!cvar || !cvar->name || !*cvar->name)
	{
		ErrorOnce("pfnCVarRegister without a name");
		return;
	}
	if (FindNode(cvar->name))
	{
		Print(std::string("Can't register variable ") + cvar->name + ", already defined\n");
		return;
	}
	// CreateNode copies the game's initial text and works out its number in the node's own record.
	// Then pCvar moves to the game's record, so later changes are written straight into it; that
	// record must outlive its use here.
	CvarNode* node = CreateNode(cvar->name, cvar->string, cvar->flags);
	node->pCvar = cvar;
	cvar->string = node->strValue.c_str();
	cvar->value = node->Own.value;
	// New records go to the front, so the list runs from the latest registration to the first.
	cvar->next = m_pCvarList;
	m_pCvarList = cvar;
}

const char* CGoldSrcSim::EngCvarGetString(const char* name)
{
	const CvarNode* node = FindNode(name);
	return node ? node->pCvar->string : "";
}

float CGoldSrcSim::EngCvarGetFloat(const char* name)
{
	const CvarNode* node = FindNode(name);
	return node ? node->pCvar->value : 0.0f;
}
