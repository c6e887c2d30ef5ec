#include "CServerPlugin.h"

#include "SourceGlobals.h"
#include "SourceHooks.h"

#include <new>
#include <stdlib.h>
#include <string.h>

// Which console took each command: Metamod:Source's registration for this
// plugin, or the engine's own. Each goes back the way it came.
static bool s_bViaHost[CServerPlugin::MAX_COMMANDS];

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
	// Registers itself at once through RegisterConCommandBase.
	ConCommand* command = new (mem) ConCommand(name, handler, nullptr, 0, nullptr);
	m_pCommands[m_iCommandCount] = command;
	HookCommand(command);
	m_iCommandCount++;
}

void CServerPlugin::HookCommand(ConCommand* command)
{
	CDispatchHook::Add(g_SHPtr, g_PLID, command, this, &CServerPlugin::ConCommand_Dispatch);
}

void CServerPlugin::ConCommand_Dispatch(const CCommand& args)
{
	memcpy(static_cast<void*>(&m_pBuf), &args, sizeof(CCommand));
	if (m_bMetamod)
		g_SHPtr->SetRes(SourceHook::MRES_IGNORED);
}

// Each command leaves the console before its object is freed.
void CServerPlugin::WithdrawCommands()
{
	for (int i = 0; i < MAX_COMMANDS; i++)
	{
		ConCommand* command = m_pCommands[i];
		if (!command)
			continue;
		CDispatchHook::Remove(g_SHPtr, g_PLID, command, this, &CServerPlugin::ConCommand_Dispatch);
		if (s_bViaHost[i] && g_SMAPI)
			g_SMAPI->UnregisterConCommandBase(g_PLAPI, command);
		else if (icvar)
			icvar->UnregisterConCommand(command);
		command->~ConCommand();
		free(command);
		m_pCommands[i] = nullptr;
		s_bViaHost[i] = false;
	}
	m_iCommandCount = 0;
}
