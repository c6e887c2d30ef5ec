#include "CMessageSystem.h"

#include "CPassOn.h"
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
	CPassOn::MessageBegin(msg_dest, msg_type, pOrigin, ed);
}

void CMessageSystem::Hooked_MessageEnd()
{
	if (m_bMsgFlash)
	{
		// Before the first map start there is no core to tell.
		if (CServerPlugin::Started())
		{
			CPlayer* player = 0;
			if (m_pReceiver)
				player = g_CPlayerManager.GetPlayerByIndex(g_engfuncs.pfnIndexOfEdict(m_pReceiver));
			// A fade that was no full flash reports 0, which ends a running one.
			g_CVorlin.OnPlayerFlash(player, m_flFullFlashTime);
		}
		Reset();
	}
	CPassOn::MessageEnd();
}

void CMessageSystem::Hooked_WriteByte(int iValue)
{
	if (m_bMsgFlash && ++m_iArgv == ALPHA_WRITE && iValue > FULL_ALPHA_ABOVE)
		m_flFullFlashTime = g_CServerPlugin.GetTime() + m_flHoldTime * (1.0f / GS_SCREENFADE_UNITS);
	CPassOn::WriteByte(iValue);
}

void CMessageSystem::Hooked_WriteChar(int iValue)
{
	CPassOn::WriteChar(iValue);
}

void CMessageSystem::Hooked_WriteShort(int iValue)
{
	if (m_bMsgFlash && ++m_iArgv == HOLD_TIME_WRITE)
		m_flHoldTime = (float)iValue;
	CPassOn::WriteShort(iValue);
}

void CMessageSystem::Hooked_WriteLong(int iValue)
{
	CPassOn::WriteLong(iValue);
}

void CMessageSystem::Hooked_WriteAngle(float flValue)
{
	CPassOn::WriteAngle(flValue);
}

void CMessageSystem::Hooked_WriteCoord(float flValue)
{
	CPassOn::WriteCoord(flValue);
}

void CMessageSystem::Hooked_WriteString(const char* sz)
{
	CPassOn::WriteString(sz);
}

void CMessageSystem::Hooked_WriteEntity(int iValue)
{
	CPassOn::WriteEntity(iValue);
}
