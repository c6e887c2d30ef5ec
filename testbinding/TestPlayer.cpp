/*
 * Fills a player record from a test entity and answers questions about that player. Origin,
 * bounds, velocity and name are kept as pointers into the edict, and getters such as GetPing read
 * it when called, so a test's change to the entity shows at once. Queries and printed lines go to
 * the current CTestServer's records and are dropped when there is none.
 */
#include "CPlayer.h"
#include "AuthId.h"
#include "TestServer.h"
#include "TextLine.h"

#include <stdio.h>
#include <string.h>

void CPlayer::Init(void* edict)
{
	edict_t* e = (edict_t*)edict;
	m_pEdict = e;
	m_iIndex = e ? e->iIndex : 0;
	m_pvecOrigin = e->vecOrigin;
	m_pvecMaxs = e->vecMaxs;
	m_pvecMins = e->vecMins;
	m_pvecVelocity = e->vecVelocity;
	// The id is copied, unlike the name below, so the record keeps it even if the edict's text
	// changes.
	VrlCopyAuthId(m_szAuthId, e->szAuthId);
	m_pszNickName = e->szName;
	m_flInterp = 0.0f;
	VrlReadAuthId(e->szAuthId, e->bFakeClient, &m_bIsBot, &m_bIsHLTV);
	m_bInUse = true;
}

char* CPlayer::GetNickName()
{
	return m_pszNickName;
}

void CPlayer::ReloadNickName()
{
	m_pszNickName = m_pEdict->szName;
}

float* CPlayer::GetMins()
{
	return m_pvecMins;
}

float* CPlayer::GetMaxs()
{
	return m_pvecMaxs;
}

float* CPlayer::GetEyeOrigin()
{
	// The sum goes into a member, so the next call on this player overwrites what an earlier
	// pointer shows.
	for (int k = 0; k < 3; k++)
		m_vecEyeOrigin[k] = m_pEdict->vecOrigin[k] + m_pEdict->vecViewOfs[k];
	return m_vecEyeOrigin;
}

int CPlayer::GetPing()
{
	return m_pEdict->iPing;
}

int CPlayer::GetPlayerId()
{
	return m_pEdict->iUserId;
}

void CPlayer::QueryPlayerCvar(const char* name)
{
	if (CTestServer::s_pCurrent)
		CTestServer::s_pCurrent->QueryCvar(this, name, 0);
}

bool CPlayer::IsSpec()
{
	return m_pEdict->bSpectator;
}

bool CPlayer::IsAlive()
{
	return m_pEdict->bAlive;
}

int CPlayer::GetTeamNum()
{
	return m_pEdict->iTeam;
}

int CPlayer::GetSpectatedPlayerIndex()
{
	return m_pEdict->iSpectated;
}

bool CPlayer::IsSolid()
{
	return m_pEdict->bSolid;
}

// Records the command lines a GoldSrc server would run, line end added.
VRL_PRINTF(1, 2) static void TestServerCommand(const char* fmt, ...)
{
	char line[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormatLine(line, fmt, ap);
	va_end(ap);
	if (CTestServer::s_pCurrent)
		CTestServer::s_pCurrent->m_Commands.push_back(line);
}

void CPlayer::RunServerLine(const char* line)
{
	// Passing the line as an argument keeps a percent sign in it from being read as a format.
	TestServerCommand("%s", line);
}

void CPlayer::PrintLine(const char* line)
{
	if (CTestServer::s_pCurrent)
		CTestServer::s_pCurrent->m_ClientConsole[m_iIndex].push_back(line);
}
