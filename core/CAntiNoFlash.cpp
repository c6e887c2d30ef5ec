#include "CAntiNoFlash.h"

#include "CPlayer.h"
#include "CPlayerManager.h"
#include "IServerPlugin.h"

#include <stdlib.h>

CAntiNoFlash::CAntiNoFlash()
	: m_pflFlashEnd(0)
{
}

CAntiNoFlash::CAntiNoFlash(IServerPlugin* plugin)
	: m_pflFlashEnd(0)
{
	m_pszName = 0;
	Init(plugin);
}

CAntiNoFlash::~CAntiNoFlash()
{
	Unload();
}

void CAntiNoFlash::RunFrame()
{
}

void CAntiNoFlash::Init(IServerPlugin* plugin)
{
	m_pPlugin = plugin;
	// The maximum client count is fixed for the process, so an array from an
	// earlier Init has the same size and can simply be replaced.
	free(m_pflFlashEnd);
	m_pflFlashEnd = 0;

	int maxClients = g_CPlayerManager.m_iMaxClients;
	size_t count = maxClients >= 0 ? (size_t)maxClients + 1 : 1;
	m_pflFlashEnd = (float*)calloc(count, sizeof(float));
	if (!m_pflFlashEnd)
	{
		// Without the array no flash can be recorded; every operation copes
		// with the null pointer and the module stays off.
		SetEnabled(false);
		if (m_pPlugin)
			m_pPlugin->PrintfConsole("[VRL] AntiNoflash: out of memory, disabled");
		return;
	}
	SetEnabled(true);
}

void CAntiNoFlash::OnJoinGame(CPlayer* p)
{
	if (p && m_pflFlashEnd)
		m_pflFlashEnd[p->m_iIndex] = 0.0f;
}

void CAntiNoFlash::OnLeaveGame(CPlayer* p)
{
	if (p && m_pflFlashEnd)
		m_pflFlashEnd[p->m_iIndex] = 0.0f;
}

void CAntiNoFlash::Unload()
{
	SetEnabled(false);
	free(m_pflFlashEnd);
	m_pflFlashEnd = 0;
}

bool CAntiNoFlash::IsPlayerFlashed(CPlayer* p)
{
	return m_bEnabled && FlashEndsLater(p);
}

void CAntiNoFlash::OnPlayerFlash(CPlayer* p, float flashEnd)
{
	// Recorded while disabled too, so a running flash counts once re-enabled.
	if (p && m_pflFlashEnd)
		m_pflFlashEnd[p->m_iIndex] = flashEnd;
}

void CAntiNoFlash::AddCache(int index, float flashEnd)
{
	if (m_pflFlashEnd)
		m_pflFlashEnd[index] = flashEnd;
}

void CAntiNoFlash::ClearCache()
{
	if (!m_pflFlashEnd)
		return;
	for (int i = 0; i <= g_CPlayerManager.m_iMaxClients; i++)
		m_pflFlashEnd[i] = 0.0f;
}
