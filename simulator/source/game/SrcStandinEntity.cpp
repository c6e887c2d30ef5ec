/*
 * Answers what callers ask of an entity through its network property, collideable and player info,
 * three members that read the entity's fields through m_pOuter. The constructor ties these back
 * pointers and fills in defaults; the edict, index and names come later, when the game binds the
 * entity to an edict. User and network ids are not kept here but asked of the engine by edict,
 * with fixed answers while the engine interface is unknown.
 */
#include "SrcStandinEntity.h"
#include "SrcStandinGame.h"

#include <string.h>

IHandleEntity* CSrcNetworkProperty::GetEntityHandle()
{
	return m_pOuter;
}

ServerClass* CSrcNetworkProperty::GetServerClass()
{
	return StandinServerClassOf(m_pOuter);
}

// Gives the pointer kept at byte 100, not the name buffer, so it is null once the control has set
// a null name.
const char* CSrcNetworkProperty::GetClassName() const
{
	return m_pOuter->m_pszClassName;
}

CBaseEntity* CSrcNetworkProperty::GetBaseEntity()
{
	return m_pOuter->GetBaseEntity();
}

IHandleEntity* CSrcCollideable::GetEntityHandle()
{
	return m_pOuter;
}

// The box is kept relative to the origin: with the default box, an origin of (100, 200, 0) gives
// (84, 184, 0) to (116, 216, 72).
void CSrcCollideable::WorldSpaceTriggerBounds(Vector* mins, Vector* maxs) const
{
	const Vector& o = m_pOuter->m_vecOrigin;
	*mins = Vector{o.x + m_vecMins.x, o.y + m_vecMins.y, o.z + m_vecMins.z};
	*maxs = Vector{o.x + m_vecMaxs.x, o.y + m_vecMaxs.y, o.z + m_vecMaxs.z};
}

const char* CSrcPlayerInfo::GetName()
{
	return m_pOuter->m_szPlayerName;
}

int CSrcPlayerInfo::GetUserID()
{
	return StandinEngine() ? StandinEngine()->GetPlayerUserId(m_pOuter->m_Network.m_pEdict) : -1;
}

const char* CSrcPlayerInfo::GetNetworkIDString()
{
	return StandinEngine() ? StandinEngine()->GetPlayerNetworkIDString(m_pOuter->m_Network.m_pEdict) : "";
}

int CSrcPlayerInfo::GetTeamIndex()
{
	return m_pOuter->m_iTeam;
}

void CSrcPlayerInfo::ChangeTeam(int team)
{
	m_pOuter->m_iTeam = team;
}

bool CSrcPlayerInfo::IsHLTV()
{
	return m_pOuter->m_bHLTV;
}

bool CSrcPlayerInfo::IsFakeClient()
{
	return m_pOuter->m_bFake;
}

bool CSrcPlayerInfo::IsDead()
{
	return m_pOuter->m_iHealth <= 0;
}

bool CSrcPlayerInfo::IsObserver()
{
	return m_pOuter->m_iObserverMode != 0;
}

Vector CSrcPlayerInfo::GetAbsOrigin()
{
	return m_pOuter->m_vecOrigin;
}

Vector CSrcPlayerInfo::GetPlayerMins()
{
	return m_pOuter->m_Collideable.m_vecMins;
}

Vector CSrcPlayerInfo::GetPlayerMaxs()
{
	return m_pOuter->m_Collideable.m_vecMaxs;
}

int CSrcPlayerInfo::GetHealth()
{
	return m_pOuter->m_iHealth;
}

CSrcEntity::CSrcEntity()
{
	memset(m_Pad0, 0, sizeof(m_Pad0));
	m_Network.m_pPad[0] = m_Network.m_pPad[1] = nullptr;
	m_Network.m_pEdict = nullptr;
	// Like m_pszClassName and the other back pointers, this points into the object itself, so a
	// bytewise copy would still refer to the first entity.
	m_Network.m_pOuter = this;
	memset(m_Pad1, 0, sizeof(m_Pad1));
	m_pszClassName = m_szClassName;
	memset(m_Pad2, 0, sizeof(m_Pad2));
	m_SolidType = SOLID_BBOX;
	memset(m_Pad3, 0, sizeof(m_Pad3));
	m_iTeam = TEAM_UNASSIGNED;
	memset(m_Pad4, 0, sizeof(m_Pad4));
	m_vecVelocity = Vector{0.0f, 0.0f, 0.0f};
	memset(m_Pad5, 0, sizeof(m_Pad5));
	m_vecOrigin = Vector{0.0f, 0.0f, 0.0f};
	memset(m_Pad6, 0, sizeof(m_Pad6));
	m_iObserverTarget = 0;
	memset(m_Pad7, 0, sizeof(m_Pad7));
	m_iObserverMode = 0;
	memset(m_Pad8, 0, sizeof(m_Pad8));
	m_flFlashDuration = 0.0f;
	m_flFlashMaxAlpha = 0.0f;
	m_Collideable.m_pOuter = this;
	m_Collideable.m_vecMins = Vector{-16.0f, -16.0f, 0.0f};
	m_Collideable.m_vecMaxs = Vector{16.0f, 16.0f, 72.0f};
	m_PlayerInfo.m_pOuter = this;
	m_RefHandle.m_Index = 0;
	m_vecEyeOffset = Vector{0.0f, 0.0f, 64.0f};
	m_iIndex = -1;
	m_iHealth = 100;
	m_bPlayer = false;
	m_bFake = false;
	m_bHLTV = false;
	m_szClassName[0] = '\0';
	m_szPlayerName[0] = '\0';
}

CSrcEntity::~CSrcEntity()
{
}

// The game's own decision: everything goes, unless the control hid it.
void CSrcEntity::SetTransmit(CCheckTransmitInfo* info, bool always)
{
	StandinCountSetTransmit();
	// The call is already counted, even if it ends here; an index of -1 would set a bit outside
	// the set.
	if (!info || !info->m_pTransmitEdict || m_iIndex < 0 || m_iIndex >= MAX_EDICTS)
		return;
	// A null client edict gives viewer -1, from whom nothing is hidden. Hiding leaves the bit as
	// it was and does not clear it.
	int viewer = StandinIndexOf(info->m_pClientEnt);
	if (StandinHides(viewer, m_iIndex))
		return;
	info->m_pTransmitEdict->Set(m_iIndex);
}

Vector CSrcEntity::EyePosition()
{
	return Vector{m_vecOrigin.x + m_vecEyeOffset.x, m_vecOrigin.y + m_vecEyeOffset.y, m_vecOrigin.z + m_vecEyeOffset.z};
}
