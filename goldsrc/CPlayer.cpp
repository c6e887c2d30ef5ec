#include "CPlayer.h"

#include "AuthId.h"
#include "CServerPlugin.h"
#include "hl1.h"

#include <string.h>

#ifdef _WIN32
static_assert(GS_TEAM_OFFSET == 456, "team offset of the Windows game libraries");
#else
static_assert(GS_TEAM_OFFSET == 476, "team offset of the Linux game libraries");
#endif

void CPlayer::Init(void* edict)
{
	edict_t* e = static_cast<edict_t*>(edict);
	m_pEdict = e;
	m_iIndex = e ? g_engfuncs.pfnIndexOfEdict(e) : 0;
	m_pvecOrigin = e->v.origin;
	m_pvecMaxs = e->v.maxs;
	m_pvecMins = e->v.mins;
	m_pvecVelocity = e->v.velocity;
	// No auth id from the engine, or an engine without the entry, reads as
	// an empty one. The engine's text lies in one of a few buffers it
	// takes in turn: the record keeps a copy.
	const char* authId = g_engfuncs.pfnGetPlayerAuthId ? g_engfuncs.pfnGetPlayerAuthId(e) : 0;
	VrlCopyAuthId(m_szAuthId, authId);
	ReloadNickName();
	m_flInterp = 0.0f;
	// The engine marks the clients it made itself; the game's spawn, which
	// runs after this, may clear the flag again.
	VrlReadAuthId(authId, (e->v.flags & FL_FAKECLIENT) != 0, &m_bIsBot, &m_bIsHLTV);
	m_bInUse = true;
}

char* CPlayer::GetNickName()
{
	return m_pszNickName;
}

void CPlayer::ReloadNickName()
{
	m_pszNickName = const_cast<char*>(gpGlobals->pStringBase + m_pEdict->v.netname);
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
	const entvars_t& v = m_pEdict->v;
	for (int k = 0; k < 3; k++)
		m_vecEyeOrigin[k] = v.origin[k] + v.view_ofs[k];
	return m_vecEyeOrigin;
}

int CPlayer::GetPing()
{
	int ping = 0;
	int loss = 0;
	g_engfuncs.pfnGetPlayerStats(m_pEdict, &ping, &loss);
	return ping;
}

int CPlayer::GetPlayerId()
{
	return g_engfuncs.pfnGetPlayerUserId(m_pEdict);
}

void CPlayer::QueryPlayerCvar(const char* name)
{
	g_CServerPlugin.QueryCvar(this, name, 0);
}

bool CPlayer::IsSpec()
{
	return (m_pEdict->v.flags & FL_SPECTATOR) != 0;
}

bool CPlayer::IsAlive()
{
	return m_pEdict->v.deadflag <= DEAD_DYING;
}

int CPlayer::GetTeamNum()
{
	// An entity without the game's private data has no team; 0 is no team
	// number the game gives a player.
	const unsigned char* data = static_cast<const unsigned char*>(m_pEdict->pvPrivateData);
	if (!data)
		return 0;
	int team;
	memcpy(&team, data + GS_TEAM_OFFSET, sizeof(team));
	return team;
}

int CPlayer::GetSpectatedPlayerIndex()
{
	return m_pEdict->v.iuser2;
}

bool CPlayer::IsSolid()
{
	return m_pEdict->v.solid == SOLID_SLIDEBOX;
}

void CPlayer::RunServerLine(const char* line)
{
	g_CServerPlugin.ServerCommand("%s", line);
}

void CPlayer::PrintLine(const char* line)
{
	g_engfuncs.pfnClientPrintf(m_pEdict, print_console, line);
}
