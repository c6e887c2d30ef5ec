// The Metamod form of the handlers' last step: the result for Metamod in
// mres of its globals. After MRES_IGNORED Metamod calls the game's or the
// engine's own function; after MRES_SUPERCEDE it does not.

#include "CPassOn.h"

#include "MetaEntry.h"

static void Leave(META_RES result)
{
	g_pMetaGlobals->mres = result;
}

void CPassOn::ServerActivate(edict_t*, int, int)
{
	Leave(MRES_IGNORED);
}

void CPassOn::StartFrame()
{
	Leave(MRES_IGNORED);
}

void CPassOn::ClientPutInServer(edict_t*)
{
	Leave(MRES_IGNORED);
}

void CPassOn::ClientDisconnect(edict_t*)
{
	Leave(MRES_IGNORED);
}

void CPassOn::ClientCommand(edict_t*)
{
	Leave(MRES_IGNORED);
}

void CPassOn::ClientUserInfoChanged(edict_t*, char*)
{
	Leave(MRES_IGNORED);
}

int CPassOn::AddToFullPack(entity_state_t*, int, edict_t*, edict_t*, int, int, unsigned char*)
{
	Leave(MRES_IGNORED);
	return 0;
}

void CPassOn::MessageBegin(int, int, const float*, edict_t*)
{
	Leave(MRES_IGNORED);
}

void CPassOn::MessageEnd()
{
	Leave(MRES_IGNORED);
}

void CPassOn::WriteByte(int)
{
	Leave(MRES_IGNORED);
}

void CPassOn::WriteChar(int)
{
	Leave(MRES_IGNORED);
}

void CPassOn::WriteShort(int)
{
	Leave(MRES_IGNORED);
}

void CPassOn::WriteLong(int)
{
	Leave(MRES_IGNORED);
}

void CPassOn::WriteAngle(float)
{
	Leave(MRES_IGNORED);
}

void CPassOn::WriteCoord(float)
{
	Leave(MRES_IGNORED);
}

void CPassOn::WriteString(const char*)
{
	Leave(MRES_IGNORED);
}

void CPassOn::WriteEntity(int)
{
	Leave(MRES_IGNORED);
}

void CPassOn::Supersede()
{
	Leave(MRES_SUPERCEDE);
}
