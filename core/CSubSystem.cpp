/*
 * Holds a module's on/off state and lets a pause restore it later.
 */
#include "CSubSystem.h"

#include <stdlib.h>

CSubSystem::CSubSystem()
	: m_bEnabled(false), m_bWasEnabled(false), m_pszName(0), m_pPlugin(0)
{
}

CSubSystem::~CSubSystem()
{
	free(m_pszName);
	m_pszName = 0;
}

bool CSubSystem::IsEnabled()
{
	return m_bEnabled;
}

void CSubSystem::SetEnabled(bool enabled)
{
	m_bEnabled = enabled;
}

char* CSubSystem::GetName()
{
	return m_pszName;
}

void CSubSystem::Pause()
{
	// Saved before the flag is cleared; a second Pause in a row would save false.
	m_bWasEnabled = m_bEnabled;
	SetEnabled(false);
}

void CSubSystem::UnPause()
{
	SetEnabled(m_bWasEnabled);
}
