#include "CPlayer.h"

#include "CServerPlugin.h"
#include "SourceGlobals.h"

#include <string.h>

// The wall check's box around a target, shared by every record: a caller
// reads one box before it asks for another.
static float s_vecMins[3];
static float s_vecMaxs[3];
// The box of an entity without a collideable.
static float s_vecNoBox[3];
static char s_szNoText[1];

// The player's entity, reached the three ways the game allows.
static unsigned char* NetworkEntity(const edict_t* edict)
{
	IServerNetworkable* networkable = edict->GetNetworkable();
	return networkable ? reinterpret_cast<unsigned char*>(networkable->GetBaseEntity()) : nullptr;
}

static unsigned char* GameEntity(edict_t* edict)
{
	return reinterpret_cast<unsigned char*>(gameents->EdictToBaseEntity(edict));
}

template <class T>
static T EntityField(const unsigned char* entity, int offset)
{
	T value;
	memcpy(&value, entity + offset, sizeof(value));
	return value;
}

void CPlayer::Init(void* edict)
{
	edict_t* e = static_cast<edict_t*>(edict);
	m_pEdict = e;
	m_iIndex = engine->IndexOfEdict(e);
	m_iUserId = engine->GetPlayerUserId(e);
	unsigned char* entity = NetworkEntity(e);
	m_pvecOrigin = entity ? reinterpret_cast<float*>(entity + SRC_ENT_ORIGIN_OFFSET) : s_vecNoBox;
	IServerEntity* serverEntity = e->GetIServerEntity();
	ICollideable* collideable = serverEntity ? serverEntity->GetCollideable() : nullptr;
	m_pvecMaxs = collideable ? const_cast<float*>(&collideable->OBBMaxs().x) : s_vecNoBox;
	m_pvecMins = collideable ? const_cast<float*>(&collideable->OBBMins().x) : s_vecNoBox;
	m_pvecVelocity = entity ? reinterpret_cast<float*>(entity + SRC_ENT_VELOCITY_OFFSET) : s_vecNoBox;
	// The engine's text network id, kept as a copy: "BOT" for a bot.
	const char* authId = engine->GetPlayerNetworkIDString(e);
	VrlCopyAuthId(m_szAuthId, authId);
	m_flInterp = 0.0f;
	// A relay, fake client or not, is no bot.
	IPlayerInfo* info = ipim->GetPlayerInfo(e);
	m_bIsHLTV = info && info->IsHLTV();
	m_bIsBot = !m_bIsHLTV && VrlIsBot(authId, info && info->IsFakeClient());
	m_bInUse = true;
}

char* CPlayer::GetNickName()
{
	const char* name = engine->GetClientConVarValue(m_iIndex, "name");
	return name ? const_cast<char*>(name) : s_szNoText;
}

void CPlayer::ReloadNickName()
{
}

float* CPlayer::GetMins()
{
	s_vecMins[0] = static_cast<float>(1.9 * m_pvecMins[0]);
	s_vecMins[1] = static_cast<float>(1.9 * m_pvecMins[1]);
	return s_vecMins;
}

float* CPlayer::GetMaxs()
{
	s_vecMaxs[0] = static_cast<float>(1.9 * m_pvecMaxs[0]);
	s_vecMaxs[1] = static_cast<float>(1.9 * m_pvecMaxs[1]);
	s_vecMaxs[2] = static_cast<float>(1.2 * m_pvecMaxs[2]);
	return s_vecMaxs;
}

float* CPlayer::GetEyeOrigin()
{
	unsigned char* entity = NetworkEntity(m_pEdict);
	if (!entity)
		return m_vecEyeOrigin;
	// A class returned by value: the result pointer goes before this, as
	// for a plain function returning it.
	typedef Vector (*EyePositionFn)(void* self);
	void** vtable = *reinterpret_cast<void***>(entity);
	Vector eye = reinterpret_cast<EyePositionFn>(vtable[SRC_ENT_SLOT_EYEPOSITION])(entity);
	m_vecEyeOrigin[0] = eye.x;
	m_vecEyeOrigin[1] = eye.y;
	m_vecEyeOrigin[2] = eye.z;
	return m_vecEyeOrigin;
}

int CPlayer::GetPing()
{
	// A fake client has no net channel.
	INetChannelInfo* channel = engine->GetPlayerNetInfo(m_iIndex);
	if (!channel)
		return 0;
	return static_cast<int>(channel->GetLatency(FLOW_OUTGOING) * 1000.0 * 0.7);
}

int CPlayer::GetPlayerId()
{
	return engine->GetPlayerUserId(m_pEdict);
}

void CPlayer::QueryPlayerCvar(const char* name)
{
	g_CServerPlugin.QueryCvar(this, name, 0);
}

bool CPlayer::IsSpec()
{
	unsigned char* entity = GameEntity(m_pEdict);
	return entity && EntityField<int>(entity, SRC_ENT_TEAM_OFFSET) == TEAM_SPECTATOR;
}

bool CPlayer::IsAlive()
{
	IPlayerInfo* info = ipim->GetPlayerInfo(m_pEdict);
	return info && info->GetHealth() > 0;
}

int CPlayer::GetTeamNum()
{
	IPlayerInfo* info = ipim->GetPlayerInfo(m_pEdict);
	return info ? info->GetTeamIndex() : 0;
}

int CPlayer::GetSpectatedPlayerIndex()
{
	unsigned char* entity = GameEntity(m_pEdict);
	if (!entity || EntityField<int>(entity, SRC_ENT_OBSERVER_MODE_OFFSET) != OBS_MODE_CHASE)
		return 0;
	return EntityField<int>(entity, SRC_ENT_OBSERVER_TARGET_OFFSET);
}

bool CPlayer::IsSolid()
{
	unsigned char* entity = GameEntity(m_pEdict);
	return entity && EntityField<unsigned char>(entity, SRC_ENT_SOLID_OFFSET) == SOLID_BBOX;
}

void CPlayer::RunServerLine(const char* line)
{
	g_CServerPlugin.ServerCommand("%s", line);
}

void CPlayer::PrintLine(const char* line)
{
	engine->ClientPrintf(m_pEdict, line);
}
