#include "CPlayer.h"

#include "CServerPlugin.h"
#include "TextLine.h"
#include "hl1.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
static_assert(GS_TEAM_OFFSET == 456, "team offset of the Windows game libraries");
#else
static_assert(GS_TEAM_OFFSET == 476, "team offset of the Linux game libraries");
#endif

static char s_szNoAuthId[1];

void CPlayer::Init(void* edict)
{
	edict_t* e = static_cast<edict_t*>(edict);
	m_pEdict = e;
	m_iIndex = e ? g_engfuncs.pfnIndexOfEdict(e) : 0;
	m_pvecOrigin = e->v.origin;
	m_pvecMaxs = e->v.maxs;
	m_pvecMins = e->v.mins;
	m_pvecVelocity = e->v.velocity;
	// No auth id from the engine reads as an empty one: neither bot nor relay.
	const char* authId = g_engfuncs.pfnGetPlayerAuthId(e);
	m_pszAuthId = authId ? const_cast<char*>(authId) : s_szNoAuthId;
	ReloadNickName();
	m_flInterp = 0.0f;
	if (strcmp(m_pszAuthId, "BOT") == 0)
	{
		m_bIsBot = true;
		m_bIsHLTV = false;
	}
	else
	{
		m_bIsBot = false;
		m_bIsHLTV = strcmp(m_pszAuthId, "HLTV") == 0;
	}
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
	g_engfuncs.pfnQueryClientCvarValue2(m_pEdict, name, 0);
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

// The reason of a kick or ban line comes from client text. It must stay one
// quoted word of one command under the engine's splitting: '"' would close
// the quotes early and let a ';' start another command, a line end always
// starts one. A ';' inside intact quotes is plain text. The reason is cut so
// that the line keeps its closing quote within the 127 characters the
// command buffer takes.
static void CopyReason(char* out, const char* in, int maxLen)
{
	int len = 0;
	for (const char* s = in; *s && len < maxLen; s++)
	{
		if (*s == '"' || *s == '\r' || *s == '\n')
			continue;
		out[len++] = *s;
	}
	out[len] = '\0';
}

// "kick #%d \"%s\"\n" keeps its own line end, which the newline rule may
// replace but never cuts into: that line holds 127 characters with it. A
// line without one (the ban) must leave room for the appended line end.
enum
{
	ROOM_WITH_LINE_END = VRL_TEXT_SIZE - 1 - 2,    // closing quote and "\n"
	ROOM_WITHOUT_LINE_END = VRL_TEXT_SIZE - 3 - 1, // closing quote
};

// Runs "<verb> #<user id> \"<reason>\"" through ServerCommand with the
// reason cleaned and fitted to the line.
static void RunReasonCommand(const char* verb, int userId, const char* reason, bool lineEnd)
{
	int prefixLen = snprintf(0, 0, "%s #%d \"", verb, userId);
	int maxLen = (lineEnd ? ROOM_WITH_LINE_END : ROOM_WITHOUT_LINE_END) - prefixLen;
	if (maxLen < 0)
		maxLen = 0;
	char safe[VRL_TEXT_SIZE];
	CopyReason(safe, reason ? reason : "", maxLen);
	if (lineEnd)
		g_CServerPlugin.ServerCommand("%s #%d \"%s\"\n", verb, userId, safe);
	else
		g_CServerPlugin.ServerCommand("%s #%d \"%s\"", verb, userId, safe);
}

void CPlayer::Ban(int unused, const char* reason)
{
	RunReasonCommand("banid", GetPlayerId(), reason, false);
	RunReasonCommand("kick", GetPlayerId(), reason, false);
}

void CPlayer::Kick(const char* fmt, ...)
{
	char reason[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormat(reason, fmt, ap);
	va_end(ap);
	RunReasonCommand("kick", GetPlayerId(), reason, true);
}

void CPlayer::PrintConsole(const char* fmt, ...)
{
	char buf[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormatLine(buf, fmt, ap);
	va_end(ap);
	g_engfuncs.pfnClientPrintf(m_pEdict, print_console, buf);
}
