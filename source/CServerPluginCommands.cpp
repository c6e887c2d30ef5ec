#include "CServerPlugin.h"

#include "SourceGlobals.h"

#include <new>
#include <stdlib.h>
#include <string.h>

// Which console took each command: Metamod:Source's registration for this
// plugin, or the engine's own. Each goes back the way it came.
static bool s_bViaHost[CServerPlugin::MAX_COMMANDS];

// Each command's own callback: the engine's command object passes the
// words of the line being run, paused hooks or not, and the core's handler
// reads them from m_pBuf.
class CCommandEntry final : public ICommandCallback
{
public:
	void CommandCallback(const CCommand& args) override
	{
		CServerPlugin::KeepArgs(args);
		if (m_pfnHandler)
			m_pfnHandler();
	}

	void (*m_pfnHandler)();
};
static CCommandEntry s_Entries[CServerPlugin::MAX_COMMANDS];

void CServerPlugin::RegisterCommandCallback(const char* name, void (*handler)())
{
	if (m_iCommandCount >= MAX_COMMANDS)
	{
		PrintfConsole("[VRL] no room for the command %s", name);
		return;
	}
	void* mem = calloc(1, sizeof(ConCommand));
	if (!mem)
	{
		PrintfConsole("[VRL] out of memory for the command %s", name);
		return;
	}
	s_bViaHost[m_iCommandCount] = m_bMetamod;
	CCommandEntry* entry = &s_Entries[m_iCommandCount];
	entry->m_pfnHandler = handler;
	// Registers itself at once through RegisterConCommandBase.
	m_pCommands[m_iCommandCount] = new (mem) ConCommand(name, entry, nullptr, 0, nullptr);
	m_iCommandCount++;
}

// A copy that owns its text: the line and each word are copied into
// m_pBuf's own buffers, so nothing points into the engine's record.
void CServerPlugin::KeepArgs(const CCommand& args)
{
	CCommand& kept = m_pBuf;
	kept.Reset();
	const char* line = args.GetCommandString();
	size_t length = strnlen(line, CCommand::COMMAND_MAX_LENGTH - 1);
	memcpy(kept.m_pArgSBuffer, line, length);
	kept.m_pArgSBuffer[length] = '\0';
	int argv0 = args.m_nArgv0Size;
	kept.m_nArgv0Size = argv0 > 0 && static_cast<size_t>(argv0) <= length ? argv0 : 0;
	size_t used = 0;
	for (int i = 0; i < args.ArgC() && i < CCommand::COMMAND_MAX_ARGC; i++)
	{
		const char* word = args.Arg(i);
		size_t size = strnlen(word, CCommand::COMMAND_MAX_LENGTH) + 1;
		if (used + size > CCommand::COMMAND_MAX_LENGTH)
			break;
		memcpy(&kept.m_pArgvBuffer[used], word, size - 1);
		kept.m_pArgvBuffer[used + size - 1] = '\0';
		kept.m_ppArgv[kept.m_nArgc++] = &kept.m_pArgvBuffer[used];
		used += size;
	}
}

// Each command leaves the console before its object is freed.
void CServerPlugin::WithdrawCommands()
{
	for (int i = 0; i < MAX_COMMANDS; i++)
	{
		ConCommand* command = m_pCommands[i];
		if (!command)
			continue;
		if (s_bViaHost[i] && g_SMAPI)
			g_SMAPI->UnregisterConCommandBase(g_PLAPI, command);
		else if (icvar)
			icvar->UnregisterConCommand(command);
		command->~ConCommand();
		free(command);
		m_pCommands[i] = nullptr;
		s_bViaHost[i] = false;
		s_Entries[i].m_pfnHandler = nullptr;
	}
	m_iCommandCount = 0;
}
