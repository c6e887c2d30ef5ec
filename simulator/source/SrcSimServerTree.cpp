// The server tree an admin lays out (bin/ beside the game folder): the
// server runs in it, reads its addons/*.vdf for server plugins, and a
// Metamod:Source installed there serves "meta" itself.

#include "SrcSimParts.h"

#include "CommandLine.h"

#include <algorithm>
#include <ctype.h>
#include <dirent.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

namespace
{
// The words of a KeyValues text: quoted or bare, braces on their own,
// "//" comments dropped.
std::vector<std::string> VdfWords(const std::string& text)
{
	std::vector<std::string> words;
	size_t at = 0;
	while (at < text.size())
	{
		char c = text[at];
		if (isspace(static_cast<unsigned char>(c)))
			at++;
		else if (c == '/' && at + 1 < text.size() && text[at + 1] == '/')
			at = text.find('\n', at) == std::string::npos ? text.size() : text.find('\n', at);
		else if (c == '{' || c == '}')
			words.push_back(std::string(1, text[at++]));
		else if (c == '"')
		{
			size_t end = text.find('"', at + 1);
			// An unclosed quote takes the rest of the text as its word; at then lies past the end
			// and the loop stops.
			if (end == std::string::npos)
				end = text.size();
			words.push_back(text.substr(at + 1, end - at - 1));
			at = end + 1;
		}
		else
		{
			size_t end = at;
			// A bare word holds at least its first character, so at moves on in each round. A "//"
			// inside it starts no comment: file//x stays one word.
			while (end < text.size() && !isspace(static_cast<unsigned char>(text[end])) && text[end] != '{' && text[end] != '}' && text[end] != '"')
				end++;
			words.push_back(text.substr(at, end - at));
			at = end;
		}
	}
	return words;
}

// The "file" key of a plugin's .vdf ("Plugin" { "file" "<path>" }).
bool VdfPluginFile(const std::string& text, std::string* file)
{
	std::vector<std::string> words = VdfWords(text);
	// The first word, the block's name, may be anything; only the brace after it is checked.
	if (words.size() < 2 || words[1] != "{")
		return false;
	// Words are taken as key and value pairs, and a last key without a value is passed over. In
	// "Plugin" { "a" "1" "file" "x" } i goes 2, then 4, and word 5, x, is the result.
	for (size_t i = 2; i + 1 < words.size() && words[i] != "}"; i += 2)
	{
		if (strcasecmp(words[i].c_str(), "file") == 0 && words[i + 1] != "}" && !words[i + 1].empty())
		{
			*file = words[i + 1];
			return true;
		}
	}
	return false;
}

bool ReadText(const std::string& path, std::string* text)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (!file)
		return false;
	char chunk[4096];
	size_t got;
	while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
		text->append(chunk, got);
	fclose(file);
	return true;
}
} // namespace

// Settles the server root, moves the process into it and builds the engine's command line from the
// result. Without a root the process stays where it is and only the command line is built.
bool CSourceSim::EnterServerTree()
{
	const char* named = getenv("VRL_METAMOD_ROOT");
	// The variable counts only when no root is configured and the loader is SRC_LOADER_MMS; an
	// empty value is the same as none.
	m_bMetamodTree = m_Config.strServerRoot.empty() && m_Config.eLoader == SRC_LOADER_MMS && named && *named;
	if (m_bMetamodTree)
		m_Config.strServerRoot = named;
	std::string line = "./srcds_linux";
	if (!m_Config.strServerRoot.empty())
	{
		char here[PATH_MAX];
		if (!getcwd(here, sizeof(here)) || chdir(m_Config.strServerRoot.c_str()) != 0)
		{
			m_strError = "no server tree at " + m_Config.strServerRoot;
			return false;
		}
		// Set only once chdir has worked, so LeaveServerTree goes back only from a tree that was
		// entered.
		m_strSavedFolder = here;
		char root[PATH_MAX];
		// The process already stands in the tree, so this gives the root as an absolute path. A
		// relative root such as "srv" would from here on be looked up inside itself.
		if (getcwd(root, sizeof(root)))
			m_Config.strServerRoot = root;
		line += " -game " + m_Config.strGameFolder;
	}
	line += " +maxplayers " + std::to_string(m_Config.iMaxClients);
	// With the game folder cstrike and 32 clients the line reads "./srcds_linux -game cstrike
	// +maxplayers 32".
	CommandLine_Tier0()->CreateCmdLine(line.c_str());
	return true;
}

void CSourceSim::LeaveServerTree()
{
	if (!m_strSavedFolder.empty() && chdir(m_strSavedFolder.c_str()) != 0)
		Error("the working folder before the server tree is gone");
	// Once cleared, a second call does nothing.
	m_strSavedFolder.clear();
}

std::string CSourceSim::GameFolder() const
{
	if (m_Config.strServerRoot.empty())
	{
		char here[PATH_MAX];
		return getcwd(here, sizeof(here)) ? here : ".";
	}
	return m_Config.strServerRoot + "/" + m_Config.strGameFolder;
}

// Each addons/*.vdf of the game folder names a server plugin by a path in
// the game folder, without its extension as a rule.
void CSourceSim::LoadVdfPlugins()
{
	if (m_Config.strServerRoot.empty())
		return;
	std::string addons = GameFolder() + "/addons";
	DIR* folder = opendir(addons.c_str());
	if (!folder)
		return;
	std::vector<std::string> names;
	while (struct dirent* entry = readdir(folder))
	{
		size_t length = strlen(entry->d_name);
		// A file named just ".vdf" is passed over.
		if (length > 4 && strcasecmp(entry->d_name + length - 4, ".vdf") == 0)
			names.push_back(entry->d_name);
	}
	closedir(folder);
	// readdir promises no order; sorting by name makes the plugins load in the same order on each
	// run.
	std::sort(names.begin(), names.end());
	for (const std::string& name : names)
	{
		std::string text;
		std::string file;
		if (!ReadText(addons + "/" + name, &text) || !VdfPluginFile(text, &file))
		{
			Print("Unable to read plugin file addons/" + name + "\n");
			continue;
		}
		std::string path = file[0] == '/' ? file : GameFolder() + "/" + file;
		size_t slash = path.rfind('/');
		// Only a dot after the last slash counts as an extension: addons/my.dir/plug still gets
		// ".so".
		if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
			path += ".so";
		if (!LoadServerPlugin(path))
			Print("Unable to load plugin \"" + file + "\" (addons/" + name + ")\n");
	}
}

bool CSourceSim::RealMetamod() const
{
	const CSrcSimCvar::Entry* entry = m_pCvar ? m_pCvar->Find("meta") : nullptr;
	return entry && entry->bCommand && !entry->bEngine && !entry->bStale;
}

namespace
{
// What a console line printed, from mark on.
std::string Since(const std::string& console, size_t mark)
{
	// substr throws when it starts past the end, so a console text now shorter than the mark gives
	// an empty string.
	return mark <= console.size() ? console.substr(mark) : std::string();
}
} // namespace

// The console is the only way to hear from a real Metamod: the length before the command marks
// where its answer begins, and the id or the error is read out of that answer. Returns 0 on
// failure.
int CSourceSim::RealMetaLoad(const std::string& path)
{
	size_t mark = ConsoleText().size();
	ServerConsole(("meta load \"" + path + "\"").c_str());
	std::string said = Since(ConsoleText(), mark);
	size_t at = said.find("\" loaded with id ");
	if (at == std::string::npos)
		at = said.find("\" is already loaded as ");
	if (at != std::string::npos)
	{
		// at stands on the quote that closes the name, so digits within the name are not taken for
		// the id.
		at = said.find_first_of("0123456789", at);
		return at == std::string::npos ? 0 : atoi(said.c_str() + at);
	}
	size_t open = said.find(" (");
	size_t close = said.rfind(").");
	// The reason stands between the first " (" and the last ").": from "... x (not found)." it is
	// "not found". Without such a pair the whole answer becomes the error.
	m_strError = open != std::string::npos && close != std::string::npos && close > open ? said.substr(open + 2, close - open - 2) : said;
	return 0;
}

bool CSourceSim::RealMetaUnload(int id)
{
	size_t mark = ConsoleText().size();
	ServerConsole(("meta unload " + std::to_string(id)).c_str());
	return Since(ConsoleText(), mark).find("Plugin " + std::to_string(id) + " unloaded.") != std::string::npos;
}

bool CSourceSim::RealMetaPause(int id, bool pause)
{
	size_t mark = ConsoleText().size();
	ServerConsole(((pause ? "meta pause " : "meta unpause ") + std::to_string(id)).c_str());
	std::string said = Since(ConsoleText(), mark);
	if (said.find(pause ? " has been paused." : " has been unpaused.") != std::string::npos)
		return true;
	size_t at = said.find(" failed: ");
	// The 9 is the length of " failed: ". The reason runs to the end of its line, or to the end of
	// the text when no line end follows.
	m_strError = at == std::string::npos ? said : said.substr(at + 9, said.find('\n', at) - at - 9);
	return false;
}
