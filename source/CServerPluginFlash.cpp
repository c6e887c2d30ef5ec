#include "CServerPlugin.h"

#include "CPlayer.h"
#include "CPlayerManager.h"
#include "CVorlin.h"

#include <string.h>

// The game's full white-out, and the part of a flash that still lets the
// player see.
static const float FULL_FLASH_ALPHA = 255.0f;
static const double FLASH_SEEING_PART = 1.8;

static float EntityFloat(const edict_t* edict, int offset)
{
	float value;
	memcpy(&value, reinterpret_cast<const unsigned char*>(edict->GetUnknown()) + offset, sizeof(value));
	return value;
}

void CServerPlugin::FireGameEvent(IGameEvent* event)
{
	// The host does not pause a listener: a flash while paused is not seen.
	if (!event || !g_CPlayerManager.m_pPlayers || m_bPaused)
		return;
	int userId = event->GetInt("userid", 0);
	CPlayer* player = nullptr;
	for (int i = 0; i <= g_CPlayerManager.m_iMaxClients; i++)
	{
		CPlayer* p = &g_CPlayerManager.m_pPlayers[i];
		if (p->m_bInUse && p->m_iUserId == userId)
		{
			player = p;
			break;
		}
	}
	if (!player || m_iFlashDurationOffset == -1 || m_iFlashMaxAlphaOffset == -1)
		return;
	if (!player->m_pEdict || !player->m_pEdict->GetUnknown())
		return;
	float duration = EntityFloat(player->m_pEdict, m_iFlashDurationOffset);
	float alpha = EntityFloat(player->m_pEdict, m_iFlashMaxAlphaOffset);
	if (alpha != FULL_FLASH_ALPHA)
		return;
	float flashEnd = static_cast<float>(GetTime() + duration - FLASH_SEEING_PART);
	g_CVorlin.OnPlayerFlash(player, flashEnd);
}
