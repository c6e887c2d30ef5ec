// The shim form of the handlers' last step: the game library's entry of
// the same name (skipped when the library did not give it), or the engine's
// own function through g_engfuncs.

#include "CPassOn.h"

#include "hl1.h"

void CPassOn::ServerActivate(edict_t* pEdictList, int edictCount, int clientMax)
{
	if (g_FunctionTable.pfnServerActivate)
		g_FunctionTable.pfnServerActivate(pEdictList, edictCount, clientMax);
}

void CPassOn::StartFrame()
{
	if (g_FunctionTable.pfnStartFrame)
		g_FunctionTable.pfnStartFrame();
}

void CPassOn::ClientPutInServer(edict_t* pEntity)
{
	if (g_FunctionTable.pfnClientPutInServer)
		g_FunctionTable.pfnClientPutInServer(pEntity);
}

void CPassOn::ClientDisconnect(edict_t* pEntity)
{
	if (g_FunctionTable.pfnClientDisconnect)
		g_FunctionTable.pfnClientDisconnect(pEntity);
}

void CPassOn::ClientCommand(edict_t* pEntity)
{
	if (g_FunctionTable.pfnClientCommand)
		g_FunctionTable.pfnClientCommand(pEntity);
}

void CPassOn::ClientUserInfoChanged(edict_t* pEntity, char* infobuffer)
{
	if (g_FunctionTable.pfnClientUserInfoChanged)
		g_FunctionTable.pfnClientUserInfoChanged(pEntity, infobuffer);
}

int CPassOn::AddToFullPack(entity_state_t* state, int e, edict_t* ent, edict_t* host,
	int hostflags, int player, unsigned char* pSet)
{
	// Without the game's entry nothing fills the state, so nothing is sent.
	if (!g_FunctionTable.pfnAddToFullPack)
		return 0;
	return g_FunctionTable.pfnAddToFullPack(state, e, ent, host, hostflags, player, pSet);
}

void CPassOn::MessageBegin(int msg_dest, int msg_type, const float* pOrigin, edict_t* ed)
{
	g_engfuncs.pfnMessageBegin(msg_dest, msg_type, pOrigin, ed);
}

void CPassOn::MessageEnd()
{
	g_engfuncs.pfnMessageEnd();
}

void CPassOn::WriteByte(int iValue)
{
	g_engfuncs.pfnWriteByte(iValue);
}

void CPassOn::WriteChar(int iValue)
{
	g_engfuncs.pfnWriteChar(iValue);
}

void CPassOn::WriteShort(int iValue)
{
	g_engfuncs.pfnWriteShort(iValue);
}

void CPassOn::WriteLong(int iValue)
{
	g_engfuncs.pfnWriteLong(iValue);
}

void CPassOn::WriteAngle(float flValue)
{
	g_engfuncs.pfnWriteAngle(flValue);
}

void CPassOn::WriteCoord(float flValue)
{
	g_engfuncs.pfnWriteCoord(flValue);
}

void CPassOn::WriteString(const char* sz)
{
	g_engfuncs.pfnWriteString(sz);
}

void CPassOn::WriteEntity(int iValue)
{
	g_engfuncs.pfnWriteEntity(iValue);
}

void CPassOn::Supersede()
{
}
