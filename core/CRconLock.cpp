#include "CRconLock.h"

#include "IServerPlugin.h"

#include <stdlib.h>
#include <string.h>

static const char* const RCON_CVAR = "rcon_password";

// A binding may have no value to give; that reads as the empty password.
static const char* ReadRcon(IServerPlugin* plugin)
{
	const char* v = plugin->GetCvarValue(RCON_CVAR);
	return v ? v : "";
}

CRconLock::CRconLock()
	: m_pszSavedRcon(0)
{
}

// The snapshot is nobody else's; freeing it here keeps a library unload clean.
CRconLock::~CRconLock()
{
	free(m_pszSavedRcon);
	m_pszSavedRcon = 0;
}

// The plugin arrives with the first frame (InitLate), not here.
void CRconLock::Init(IServerPlugin* plugin)
{
}

void CRconLock::OnJoinGame(CPlayer* p)
{
}

void CRconLock::OnLeaveGame(CPlayer* p)
{
}

void CRconLock::Unload()
{
	SetEnabled(false);
	free(m_pszSavedRcon);
	m_pszSavedRcon = 0;
}

void CRconLock::InitLate(IServerPlugin* plugin)
{
	m_pPlugin = plugin;
	GetRcon();
}

void CRconLock::GetRcon()
{
	if (!m_pPlugin)
		return;
	const char* v = ReadRcon(m_pPlugin);
	size_t len = strlen(v);
	char* copy = static_cast<char*>(calloc(len + 1, 1));
	if (!copy)
		return;
	memcpy(copy, v, len);
	free(m_pszSavedRcon);
	m_pszSavedRcon = copy;
}

void CRconLock::RunFrame()
{
	// Armed before the first frame, the lock has nothing to compare with yet.
	if (!IsEnabled() || !m_pPlugin || !m_pszSavedRcon)
		return;
	if (strcmp(ReadRcon(m_pPlugin), m_pszSavedRcon) != 0)
		OnRconChanged();
}

void CRconLock::OnRconChanged()
{
	m_pPlugin->SetCvarValue(RCON_CVAR, m_pszSavedRcon);
	m_pPlugin->PrintfConsole("[VRL] Restored RconPassword");
}
