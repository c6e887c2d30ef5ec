// The console: the registry of commands and variables, the command buffer
// and the engine's own commands.

#include "SrcSimParts.h"
#include "SrcSmmHost.h"

#include "SrcSimText.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
enum
{
	// Bounds a pass in which commands keep appending further commands, which would otherwise loop
	// forever.
	MAX_COMMANDS_PER_PASS = 10000,
};

std::string Lower(const char* text)
{
	// Null becomes the empty string. The cast below matters because tolower is undefined for
	// negative char values.
	std::string out = text ? text : "";
	for (char& c : out)
		c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
	return out;
}
} // namespace

// Registry.

void CSrcSimCvar::AddEngineVar(ConVar* var)
{
	// Marked as an engine entry, which the unregister calls and MarkFreed pass over.
	m_Entries.push_back(Entry{var, VTableOf(var), var->GetName(), 0, false, true, false});
	var->SetRegistered(true);
}

void CSrcSimCvar::RegisterConCommand(ConCommandBase* command)
{
	if (!command)
	{
		m_pSim->Error("RegisterConCommand with null");
		return;
	}
	// Checked before the first method call on the object, because a virtual call through an
	// unloaded library's vtable would crash.
	if (m_pSim->InFreed(VTableOf(command)))
	{
		m_pSim->Error("RegisterConCommand with an object of an unloaded library");
		return;
	}
	const char* name = command->GetName();
	if (!name || !*name)
	{
		m_pSim->Error("RegisterConCommand with a nameless object");
		return;
	}
	// A stale entry at this address belonged to an object that is gone;
	// a new one lives there now.
	EraseIf(m_Entries, [&](const Entry& entry) { return entry.pObject == command && entry.bStale; });
	// The address is compared before the name, as an object registered twice would also match its
	// own name. The same object is an error; a different object under a taken name is only
	// reported on the console and stays unregistered. Names differing only in case count as equal,
	// and an entry holds its name until it is marked stale.
	for (const Entry& entry : m_Entries)
	{
		if (entry.pObject == command)
		{
			m_pSim->Error(std::string("RegisterConCommand twice for \"") + name + "\"");
			return;
		}
		if (!entry.bStale && Lower(entry.strName.c_str()) == Lower(name))
		{
			m_pSim->Print(std::string("Tried to add \"") + name + "\" twice, ignored\n");
			return;
		}
	}
	m_Entries.push_back(Entry{command, VTableOf(command), name, command->GetDLLIdentifier(), command->IsCommand(), false, false});
	command->SetRegistered(true);
}

void CSrcSimCvar::UnregisterConCommand(ConCommandBase* command)
{
	for (size_t i = 0; i < m_Entries.size(); i++)
	{
		if (m_Entries[i].pObject == command && !m_Entries[i].bEngine)
		{
			// Worked out before the erase, which destroys the entry. SetRegistered writes to the
			// object, so it is skipped when that memory may no longer be the object.
			bool usable = Alive(m_Entries[i]);
			m_Entries.erase(m_Entries.begin() + i);
			if (usable)
				command->SetRegistered(false);
			return;
		}
	}
}

void CSrcSimCvar::UnregisterConCommands(CVarDLLIdentifier_t id)
{
	// The flags are cleared in a first pass, while the entries still hold the object pointers;
	// only then are the entries erased.
	auto owned = [&](const Entry& entry) { return !entry.bEngine && entry.iDll == id; };
	for (const Entry& entry : m_Entries)
		if (owned(entry) && Alive(entry))
			entry.pObject->SetRegistered(false);
	EraseIf(m_Entries, owned);
}

// The object or its class lies in a library that was unloaded.
bool CSrcSimCvar::Unloaded(const Entry& entry) const
{
	// Both addresses count: an object on the heap can outlive the library that holds its vtable.
	return m_pSim->InFreed(entry.pObject) || m_pSim->InFreed(entry.pVTable);
}

// An object is usable while it is what registered: its vtable unchanged
// (a freed object's first word is overwritten) and its library loaded.
bool CSrcSimCvar::Alive(const Entry& entry) const
{
	// The order matters: VTableOf reads the object's memory, which may be unmapped once its
	// library is gone, so Unloaded has to rule that out first.
	return !entry.bStale && !Unloaded(entry) && VTableOf(entry.pObject) == entry.pVTable;
}

void CSrcSimCvar::CheckObjects()
{
	for (Entry& entry : m_Entries)
	{
		// Entries of unloaded libraries are left to MarkFreed, and the stale mark keeps one freed
		// object from being reported on every check.
		if (entry.bStale || Unloaded(entry))
			continue;
		if (VTableOf(entry.pObject) != entry.pVTable)
		{
			m_pSim->Error("console object \"" + entry.strName + "\" was freed while registered");
			entry.bStale = true;
		}
	}
}

// A live entry of the name wins; one whose object or library is gone is a
// fault when it is all there is.
CSrcSimCvar::Entry* CSrcSimCvar::Usable(const char* name, const char* use)
{
	std::string wanted = Lower(name);
	Entry* gone = nullptr;
	for (Entry& entry : m_Entries)
	{
		if (Lower(entry.strName.c_str()) != wanted)
			continue;
		// The pointer leads into m_Entries, so it is good only until the registry next changes.
		if (Alive(entry))
			return &entry;
		gone = &entry;
	}
	if (!gone)
		return nullptr;
	if (gone->bStale || Unloaded(*gone))
		m_pSim->Error(std::string("call through a freed plugin: ") + use + " \"" + gone->strName + "\"");
	else
		m_pSim->Error(std::string(use) + " \"" + gone->strName + "\" whose object is gone");
	// The mark frees the name for a new registration and stops CheckObjects and MarkFreed from
	// reporting the object again. A further lookup here still raises an error.
	gone->bStale = true;
	return nullptr;
}

// The quiet counterpart of Usable: a dead match yields null with no error and no stale mark. The
// const lookups go through here, the others through Usable.
const CSrcSimCvar::Entry* CSrcSimCvar::Find(const char* name) const
{
	std::string wanted = Lower(name);
	for (const Entry& entry : m_Entries)
		if (Lower(entry.strName.c_str()) == wanted && Alive(entry))
			return &entry;
	return nullptr;
}

ConCommandBase* CSrcSimCvar::FindCommandBase(const char* name)
{
	Entry* entry = Usable(name, "FindCommandBase of");
	return entry ? entry->pObject : nullptr;
}

const ConCommandBase* CSrcSimCvar::FindCommandBase(const char* name) const
{
	const Entry* entry = Find(name);
	return entry ? entry->pObject : nullptr;
}

ConVar* CSrcSimCvar::FindVar(const char* name)
{
	Entry* entry = Usable(name, "FindVar of");
	// A command of that name gives null without an error; the test also keeps the downcast valid.
	return entry && !entry->bCommand ? static_cast<ConVar*>(entry->pObject) : nullptr;
}

const ConVar* CSrcSimCvar::FindVar(const char* name) const
{
	const Entry* entry = Find(name);
	return entry && !entry->bCommand ? static_cast<const ConVar*>(entry->pObject) : nullptr;
}

ConCommand* CSrcSimCvar::FindCommand(const char* name)
{
	Entry* entry = Usable(name, "FindCommand of");
	return entry && entry->bCommand ? static_cast<ConCommand*>(entry->pObject) : nullptr;
}

const ConCommand* CSrcSimCvar::FindCommand(const char* name) const
{
	const Entry* entry = Find(name);
	return entry && entry->bCommand ? static_cast<const ConCommand*>(entry->pObject) : nullptr;
}

void CSrcSimCvar::InstallGlobalChangeCallback(SrcChangeCallback_t callback)
{
	if (callback && std::find(m_ChangeCallbacks.begin(), m_ChangeCallbacks.end(), callback) == m_ChangeCallbacks.end())
		m_ChangeCallbacks.push_back(callback);
}

void CSrcSimCvar::RemoveGlobalChangeCallback(SrcChangeCallback_t callback)
{
	EraseIf(m_ChangeCallbacks, [&](SrcChangeCallback_t installed) { return installed == callback; });
}

void CSrcSimCvar::CallGlobalChangeCallbacks(ConVar* var, const char* oldValue, float oldFloatValue)
{
	// Works on a copy, since a callback may install or remove callbacks and so invalidate the
	// iteration. One removed during the pass is still called in it.
	std::vector<SrcChangeCallback_t> callbacks = m_ChangeCallbacks;
	for (SrcChangeCallback_t callback : callbacks)
	{
		if (m_pSim->InFreed(reinterpret_cast<const void*>(callback)))
		{
			m_pSim->Error("call through a freed plugin: a global change callback");
			continue;
		}
		callback(static_cast<IConVar*>(var), oldValue, oldFloatValue);
	}
}

// A macro because va_start has to run inside the variadic function itself. Output longer than 4095
// characters is cut.
#define VRL_CONSOLE_PRINT(fmt) \
	va_list args; \
	va_start(args, fmt); \
	char text[4096]; \
	vsnprintf(text, sizeof(text), fmt, args); \
	va_end(args); \
	m_pSim->Print(text)

void CSrcSimCvar::ConsoleColorPrintf(const Color&, const char* fmt, ...) const
{
	VRL_CONSOLE_PRINT(fmt);
}

void CSrcSimCvar::ConsolePrintf(const char* fmt, ...) const
{
	VRL_CONSOLE_PRINT(fmt);
}

void CSrcSimCvar::ConsoleDPrintf(const char* fmt, ...) const
{
	VRL_CONSOLE_PRINT(fmt);
}

#undef VRL_CONSOLE_PRINT

void CSrcSimCvar::MarkFreed(const std::string& what)
{
	for (Entry& entry : m_Entries)
	{
		if (entry.bStale || entry.bEngine)
			continue;
		// Catches what a library failed to unregister, so it has to run once the library's memory
		// is known as freed.
		if (Unloaded(entry))
		{
			m_pSim->Error("console object \"" + entry.strName + "\" of " + what + " left registered after it was unloaded");
			entry.bStale = true;
		}
	}
}

std::vector<std::string> CSrcSimCvar::Names() const
{
	std::vector<std::string> names;
	for (const Entry& entry : m_Entries)
		if (!entry.bStale)
			names.push_back(entry.strName);
	return names;
}

// Drops the entries without touching the objects, whose registered flags stay as they were; the
// change callbacks stay too.
void CSrcSimCvar::Clear()
{
	m_Entries.clear();
}

ConCommandBase* CSourceSim::FindCommand(const char* name) const
{
	const CSrcSimCvar::Entry* entry = m_pCvar ? m_pCvar->Find(name) : nullptr;
	return entry ? entry->pObject : nullptr;
}

ConVar* CSourceSim::FindVar(const char* name) const
{
	// The cast to const ICvar selects the quiet const overload; the other one could raise an error
	// and mark an entry stale from what is meant as a plain query.
	return m_pCvar ? const_cast<ConVar*>(static_cast<const ICvar*>(m_pCvar.get())->FindVar(name)) : nullptr;
}

std::vector<std::string> CSourceSim::RegisteredNames() const
{
	return m_pCvar ? m_pCvar->Names() : std::vector<std::string>();
}

void CSourceSim::SetCvar(const char* name, const char* value)
{
	ConVar* var = m_pCvar ? m_pCvar->FindVar(name) : nullptr;
	if (var && CallOk(var, 11, "a variable's SetValue"))
		var->SetValue(value);
}

const char* CSourceSim::GetCvar(const char* name) const
{
	ConVar* var = FindVar(name);
	if (!var)
		return nullptr;
	// The value is read from the parent, which holds it for the variables that share a name. Null
	// from this method means no such variable, while an empty string is a variable without text.
	// The pointer belongs to the variable and may dangle once the value changes.
	const char* text = var->m_pParent->m_pszString;
	return text ? text : "";
}

// The command buffer.

void CSourceSim::AppendCommand(const char* text)
{
	// No separator is added: appending "ec" and then "ho hi" yields the single command "echo hi".
	// Nothing runs until the buffer is executed.
	if (text)
		m_strCommandBuffer += text;
}

void CSourceSim::ExecuteCommandBuffer()
{
	int count = 0;
	while (!m_strCommandBuffer.empty())
	{
		if (++count > MAX_COMMANDS_PER_PASS)
		{
			Error("command buffer does not drain");
			m_strCommandBuffer.clear();
			return;
		}
		// Split afresh each round, because the command just run may have appended more text.
		std::string line = SrcSplitCommands(m_strCommandBuffer)[0];
		// Removes the line and the one separator after it: a 6 character line in an 11 character
		// buffer takes 7 and leaves 4. A line filling the whole buffer has no separator to take.
		// This happens before the line runs, so a nested pass cannot run it again.
		m_strCommandBuffer.erase(0, line.size() < m_strCommandBuffer.size() ? line.size() + 1 : line.size());
		ExecuteLine(line, SrcExecutedCommand::BUFFER);
	}
}

void CSourceSim::ServerConsole(const char* text)
{
	// Commands queued earlier run first, then the given text, then whatever that text queued.
	ExecuteCommandBuffer();
	for (const std::string& line : SrcSplitCommands(text ? text : ""))
		ExecuteLine(line, SrcExecutedCommand::CONSOLE);
	ExecuteCommandBuffer();
	// A host's command may have opened or closed a library.
	WatchLibraries();
	CollectStdout();
}

void CSourceSim::ExecuteLine(const std::string& line, SrcExecutedCommand::Source source)
{
	CCommand args;
	// Blank lines end here and leave no record.
	if (!args.Tokenize(line.c_str()) || args.ArgC() == 0)
		return;
	SrcExecutedCommand record;
	record.iFrame = m_iFrame;
	record.eSource = source;
	record.eKind = SrcExecutedCommand::UNKNOWN;
	record.strLine = line;
	for (int i = 0; i < args.ArgC(); i++)
		record.Words.push_back(args.Arg(i));
	// An index, not a reference: the command may execute further lines, which grow m_Executed and
	// can move its elements. The record is added before the run, so nested commands follow the one
	// that caused them.
	size_t at = m_Executed.size();
	m_Executed.push_back(record);

	// Built-ins come before the registry, so a registered object with a built-in's name is not
	// reached from the console.
	if (RunBuiltin(args))
	{
		m_Executed[at].eKind = SrcExecutedCommand::BUILTIN;
		return;
	}
	// A name whose object is gone raises an error in Usable and is then also printed as unknown.
	CSrcSimCvar::Entry* entry = m_pCvar->Usable(args.Arg(0), "the console command");
	if (!entry)
	{
		Print(std::string("Unknown command \"") + args.Arg(0) + "\"\n");
		return;
	}
	if (entry->bCommand)
	{
		m_Executed[at].eKind = SrcExecutedCommand::COMMAND;
		// Dispatch may register or unregister objects and so invalidate entry, which is why
		// nothing reads it afterwards.
		if (CallOk(entry->pObject, 13, "a command's Dispatch"))
			static_cast<ConCommand*>(entry->pObject)->Dispatch(args);
		return;
	}
	m_Executed[at].eKind = SrcExecutedCommand::CVAR;
	ConVar* var = static_cast<ConVar*>(entry->pObject);
	// The name alone prints the value. Otherwise only the second word is set, so "name 1 2" sets
	// "1".
	if (args.ArgC() == 1)
	{
		const char* text = var->m_pParent->m_pszString;
		Print("\"" + entry->strName + "\" = \"" + (text ? text : "") + "\"\n");
	}
	else if (CallOk(var, 11, "a variable's SetValue"))
	{
		var->SetValue(args.Arg(1));
	}
}

// True means the name was handled here, even if the action failed or only usage was printed; false
// passes the line on to the registry.
bool CSourceSim::RunBuiltin(const CCommand& args)
{
	std::string name = Lower(args.Arg(0));
	if (name == "kickid")
	{
		Kick(args);
		return true;
	}
	if (name == "banid")
	{
		// Only records the command text; no client is dropped.
		m_Bans.push_back(args.GetCommandString());
		return true;
	}
	if (name == "echo")
	{
		Print(std::string(args.ArgS()) + "\n");
		return true;
	}
	if (name == "plugin_load")
	{
		if (args.ArgC() < 2)
			Print("plugin_load <filename>\n");
		else if (LoadServerPlugin(args.Arg(1)))
			Print(std::string("Loaded plugin \"") + args.Arg(1) + "\"\n");
		else
			Print(std::string("Unable to load plugin \"") + args.Arg(1) + "\"\n");
		return true;
	}
	if (name == "plugin_unload" || name == "plugin_pause" || name == "plugin_unpause")
	{
		int index = atoi(args.Arg(1));
		// The argument count is needed because a missing argument reads as index 0, which may be a
		// real plugin. Entries without a library are refused as well.
		if (args.ArgC() < 2 || index < 0 || index >= static_cast<int>(m_Plugins.size()) || !m_Plugins[index].pLibrary)
		{
			Print(name + ": no plugin " + args.Arg(1) + "\n");
			return true;
		}
		if (name == "plugin_unload")
		{
			UnloadServerPlugin(index);
			Print(std::string("Unloaded plugin \"") + args.Arg(1) + "\"\n");
		}
		else
		{
			bool pause = name == "plugin_pause";
			m_Plugins[index].bPaused = pause;
			if (pause)
				m_Plugins[index].pCallbacks->Pause();
			else
				m_Plugins[index].pCallbacks->UnPause();
		}
		return true;
	}
	if (name == "plugin_print")
	{
		// The number printed is the index that plugin_unload, plugin_pause and plugin_unpause
		// take.
		for (size_t i = 0; i < m_Plugins.size(); i++)
			Print(std::to_string(i) + ":\t\"" + m_Plugins[i].pCallbacks->GetPluginDescription() + "\"" +
				(m_Plugins[i].bPaused ? " (paused)" : "") + "\n");
		return true;
	}
	// The stand-in's; a Metamod:Source of the server tree has its own.
	if (name == "meta" && !RealMetamod())
	{
		// Loaded as a server plugin, the host answers once it is active.
		if (!m_pHost->Active())
		{
			Print("You must change the map to activate Metamod:Source.\n");
			return true;
		}
		std::string verb = Lower(args.Arg(1));
		int id = atoi(args.Arg(2));
		if (verb == "load" && args.ArgC() >= 3)
		{
			// Zero means the load failed, with the reason in m_strError; any other value is the
			// plugin's id.
			int loaded = LoadMetamodPlugin(args.Arg(2));
			Print(loaded ? "Plugin \"" + std::string(args.Arg(2)) + "\" loaded with id " + std::to_string(loaded) + "\n"
				: "Failed to load plugin \"" + std::string(args.Arg(2)) + "\": " + m_strError + "\n");
		}
		else if (verb == "unload" && args.ArgC() >= 3)
			Print(UnloadMetamodPlugin(id) ? "Plugin " + std::to_string(id) + " unloaded\n" : "Plugin " + std::to_string(id) + " not unloaded\n");
		else if ((verb == "pause" || verb == "unpause") && args.ArgC() >= 3)
		{
			bool pause = verb == "pause";
			if (PauseMetamodPlugin(id, pause))
				Print("Plugin " + std::to_string(id) + (pause ? " has been paused.\n" : " has been unpaused.\n"));
			else
				Print(std::string(pause ? "Pause" : "Unpause") + " failed: " + m_strError + "\n");
		}
		else if (verb == "list")
			m_pHost->PrintList();
		else
			Print("meta load <file> | unload <id> | pause <id> | unpause <id> | list\n");
		return true;
	}
	return false;
}

// kickid <user id> [reason...]: the client goes with the reason.
void CSourceSim::Kick(const CCommand& args)
{
	if (args.ArgC() < 2)
	{
		Print("Usage: kickid <userid> [reason]\n");
		return;
	}
	int userId = atoi(args.Arg(1));
	int slot = FindSlotByUserId(userId);
	// Slot 0 stands for "not found", so it cannot be a client's slot.
	if (!slot)
	{
		Print(std::string("kickid: no client with user id ") + args.Arg(1) + "\n");
		return;
	}
	std::string reason;
	// Words 0 and 1 are the command and the user id. "kickid 5 too slow" gives "too slow"; without
	// further words the reason is empty.
	for (int i = 2; i < args.ArgC(); i++)
	{
		if (i > 2)
			reason += ' ';
		reason += args.Arg(i);
	}
	// Recorded before DropClient, since the name is read from the client's slot, which the drop
	// may reset.
	m_Kicks.push_back(SrcKick{m_iFrame, slot, userId, m_Clients[slot].Desc.strName, reason});
	Print("Dropped " + m_Clients[slot].Desc.strName + " from server (" + reason + ")\n");
	DropClient(slot, true);
}
