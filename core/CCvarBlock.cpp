#include "CCvarBlock.h"

#include "CPlayer.h"
#include "CPlayerManager.h"
#include "ClientText.h"
#include "IServerPlugin.h"
#include "QuotedLine.h"
#include "TextLine.h"

#include <stdlib.h>
#include <string.h>

namespace
{

const float CYCLE_INTERVAL = 4.4f;

bool IsViolation(int mode, float value, float reference)
{
	switch (mode)
	{
	case CVAR_MODE_EQUAL:
		return value != reference;
	case CVAR_MODE_MAXIMUM:
		return value > reference;
	case CVAR_MODE_MINIMUM:
		return value < reference;
	default:
		return false;
	}
}

} // namespace

CCvarBlock::CCvarBlock()
	: m_iCount(0), m_iAction(0), m_piPending(0), m_pflNextCycle(0)
{
	memset(m_Cvars, 0, sizeof(m_Cvars));
}

CCvarBlock::~CCvarBlock()
{
	Unload();
}

int CCvarBlock::_CompareFunc(const void* a, const void* b)
{
	// Both a record and a bare key start with the name.
	return strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

void CCvarBlock::SortCvars()
{
	if (m_iCount > 1)
		qsort(m_Cvars, m_iCount, sizeof(BlockedCvar), _CompareFunc);
}

void CCvarBlock::InternRegisterCvar(const char* name, float value, int mode, const char* text, int builtIn)
{
	if (!name)
		name = "";
	if (!text)
		text = "";
	size_t nameLen = strlen(name);
	size_t textLen = strlen(text);
	if (m_iCount > VRL_MAX_CVARS - 1 || nameLen > VRL_CVAR_TEXT - 1 || textLen > VRL_CVAR_TEXT - 1)
	{
		if (m_pPlugin)
			m_pPlugin->PrintfConsole("%sMaxlimit for CVarCheck already reached", "[VRL]");
		return;
	}

	BlockedCvar& entry = m_Cvars[m_iCount];
	entry.flValue = value;
	entry.iMode = mode;
	entry.bBuiltIn = builtIn;
	memcpy(entry.szName, name, nameLen + 1);
	memcpy(entry.szValue, text, textLen + 1);
	if (m_pPlugin)
		m_pPlugin->PrintfConsole("%sAdded: %s %s", "[VRL]", entry.szName, entry.szValue);
	m_iCount++;
}

void CCvarBlock::InitCvars()
{
	for (int i = 0; i < g_iDefaultCvarCount; i++)
	{
		const DefaultCvar& row = g_DefaultCvars[i];
		InternRegisterCvar(row.pszName, row.flValue, row.iMode, row.pszValue, 1);
	}
	SortCvars();
}

void CCvarBlock::Init(IServerPlugin* plugin)
{
	m_iCount = 0;
	m_pPlugin = plugin;
	InitCvars();
	SetEnabled(true);
	m_iAction = CVAR_ACTION_ANNOUNCE;

	free(m_piPending);
	free(m_pflNextCycle);
	int slots = g_CPlayerManager.m_iMaxClients + 1;
	if (slots < 1)
		slots = 1;
	m_piPending = static_cast<int*>(calloc(slots, sizeof(int)));
	m_pflNextCycle = static_cast<float*>(calloc(slots, sizeof(float)));
	if (!m_piPending || !m_pflNextCycle)
	{
		// Without the slot arrays there is nothing to cycle over: stay off.
		free(m_piPending);
		free(m_pflNextCycle);
		m_piPending = 0;
		m_pflNextCycle = 0;
		SetEnabled(false);
		if (m_pPlugin)
			m_pPlugin->PrintfConsole("%sCvarCheck is out of memory and stays disabled", "[VRL]");
		return;
	}
	for (int i = 0; i < slots; i++)
		m_piPending[i] = -1;
}

void CCvarBlock::Unload()
{
	SetEnabled(false);
	free(m_piPending);
	free(m_pflNextCycle);
	m_piPending = 0;
	m_pflNextCycle = 0;
}

void CCvarBlock::RunFrame()
{
	if (!m_piPending || !m_pflNextCycle || !m_pPlugin)
		return;

	const int maxClients = g_CPlayerManager.m_iMaxClients;
	for (int i = 1; i <= maxClients; i++)
	{
		CPlayer* p = &g_CPlayerManager.m_pPlayers[i];
		if (m_piPending[i] >= 0)
		{
			// Positions stay those counted at the cycle's start; they are
			// always below VRL_MAX_CVARS. One beyond a table that shrank
			// since holds a removed entry, which is not asked.
			int k = m_piPending[i];
			if (k < m_iCount)
				m_pPlugin->QueryCvar(p->m_bInUse ? p : 0, m_Cvars[k].szName, k);
			m_piPending[i] = k - 1;
			continue;
		}

		if (!p->m_bInUse || p->m_bIsBot || p->m_bIsHLTV)
			continue;
		int j = p->m_iIndex;
		if (j < 1 || j > maxClients)
			continue;
		float now = m_pPlugin->GetTime();
		bool due = now >= m_pflNextCycle[j];
		if (due && m_piPending[j] == -1)
		{
			m_piPending[j] = m_iCount - 1;
			m_pflNextCycle[j] = now + CYCLE_INTERVAL;
		}
	}
}

void CCvarBlock::OnNewMap()
{
	if (!m_pflNextCycle)
		return;
	for (int i = 0; i <= g_CPlayerManager.m_iMaxClients; i++)
		m_pflNextCycle[i] = 0.0f;
}

void CCvarBlock::OnJoinGame(CPlayer* p)
{
	if (!IsEnabled() || !m_pPlugin)
		return;
	for (int k = 0; k < m_iCount; k++)
		m_pPlugin->QueryCvar(p, m_Cvars[k].szName, k);
}

void CCvarBlock::OnLeaveGame(CPlayer* p)
{
	if (!p || !m_piPending)
		return;
	if (p->m_iIndex < 1 || p->m_iIndex > g_CPlayerManager.m_iMaxClients)
		return;
	m_piPending[p->m_iIndex] = -1;
}

void CCvarBlock::OnCvarValue(CPlayer* p, const char* name, float value, const char* text, bool ok)
{
	if (!IsEnabled() || !ok || !p || !name || !m_pPlugin)
		return;
	if (!text)
		text = "";

	// When a name stands in the table twice, the entry bsearch lands on
	// judges the answer; both entries are still asked in every cycle.
	const BlockedCvar* entry = static_cast<const BlockedCvar*>(
		bsearch(name, m_Cvars, m_iCount, sizeof(BlockedCvar), _CompareFunc));
	if (!entry)
		return;

	// Client text reaches no chat or command line with a control character.
	char nick[VRL_TEXT_SIZE];
	VrlCopyPrintable(nick, sizeof(nick), p->GetNickName());

	if (entry->iMode == CVAR_MODE_MUSTNOTEXIST)
	{
		m_pPlugin->HudPrintfAll("[Vorlin] %s has been kicked: detected %s", nick, entry->szName);
		p->Kick("[VRL] Detected %s", entry->szName);
		return;
	}

	if (!IsViolation(entry->iMode, value, entry->flValue))
		return;

	if (m_iAction == CVAR_ACTION_KICK)
	{
		// Kick keeps the whole reason one quoted word of one command; the
		// client's answer also loses its semicolons.
		char kickText[VRL_TEXT_SIZE];
		VrlCopyQuotable(kickText, text, VRL_TEXT_SIZE - 1, ";");
		VrlCopyPrintable(kickText, sizeof(kickText), kickText);
		p->Kick("Detected: %s %s;allowed: %s", entry->szName, kickText, entry->szValue);
	}
	else if (m_iAction == CVAR_ACTION_ANNOUNCE)
	{
		char printable[VRL_TEXT_SIZE];
		VrlCopyPrintable(printable, sizeof(printable), text);
		m_pPlugin->HudPrintfAll("[Vorlin] %s uses \"%s %s\"", nick, entry->szName, printable);
	}
}
