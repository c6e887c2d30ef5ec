#include "CMessageSystem.h"

#include "CPlayerManager.h"
#include "CServerPlugin.h"
#include "CVorlin.h"
#include "hl1.h"

// The screen fade carries shorts duration, hold time, flags, then bytes
// red, green, blue, alpha; shorts and bytes are counted together.
enum
{
	HOLD_TIME_WRITE = 2,
	ALPHA_WRITE = 7,
	FULL_ALPHA_ABOVE = 250,
};

int CMessageSystem::m_iArgv;
int CMessageSystem::m_bMsgFlash;
float CMessageSystem::m_flHoldTime;
float CMessageSystem::m_flFullFlashTime;
edict_t* CMessageSystem::m_pReceiver;

void CMessageSystem::Reset()
{
	m_iArgv = 0;
	m_bMsgFlash = 0;
	m_flHoldTime = 0.0f;
	m_flFullFlashTime = 0.0f;
	m_pReceiver = 0;
}

void CMessageSystem::Hooked_MessageBegin(int msg_dest, int msg_type, const float* pOrigin, edict_t* ed)
{
	if (msg_type == GS_MSG_SCREENFADE)
	{
		m_bMsgFlash = 1;
		m_pReceiver = ed;
	}
	g_engfuncs.pfnMessageBegin(msg_dest, msg_type, pOrigin, ed);
}

void CMessageSystem::Hooked_MessageEnd()
{
	if (m_bMsgFlash)
	{
		CPlayer* player = 0;
		if (m_pReceiver)
			player = g_CPlayerManager.GetPlayerByIndex(g_engfuncs.pfnIndexOfEdict(m_pReceiver));
		// A fade that was no full flash reports 0, which ends a running one.
		g_CVorlin.OnPlayerFlash(player, m_flFullFlashTime);
		Reset();
	}
	g_engfuncs.pfnMessageEnd();
}

void CMessageSystem::Hooked_WriteByte(int iValue)
{
	if (m_bMsgFlash && ++m_iArgv == ALPHA_WRITE && iValue > FULL_ALPHA_ABOVE)
		m_flFullFlashTime = g_CServerPlugin.GetTime() + m_flHoldTime * (1.0f / GS_SCREENFADE_UNITS);
	g_engfuncs.pfnWriteByte(iValue);
}

void CMessageSystem::Hooked_WriteChar(int iValue)
{
	g_engfuncs.pfnWriteChar(iValue);
}

void CMessageSystem::Hooked_WriteShort(int iValue)
{
	if (m_bMsgFlash && ++m_iArgv == HOLD_TIME_WRITE)
		m_flHoldTime = (float)iValue;
	g_engfuncs.pfnWriteShort(iValue);
}

void CMessageSystem::Hooked_WriteLong(int iValue)
{
	g_engfuncs.pfnWriteLong(iValue);
}

void CMessageSystem::Hooked_WriteAngle(float flValue)
{
	g_engfuncs.pfnWriteAngle(flValue);
}

void CMessageSystem::Hooked_WriteCoord(float flValue)
{
	g_engfuncs.pfnWriteCoord(flValue);
}

void CMessageSystem::Hooked_WriteString(const char* sz)
{
	g_engfuncs.pfnWriteString(sz);
}

void CMessageSystem::Hooked_WriteEntity(int iValue)
{
	g_engfuncs.pfnWriteEntity(iValue);
}
