#ifndef VRL_GS_CPASSON_H
#define VRL_GS_CPASSON_H

#include "goldsrc_api.h"

// How every handler and message hook ends, defined once per form of the
// binding. The shim form calls the game's or the engine's own function of
// the same entry itself (PassOnShim.cpp); the Metamod form leaves
// MRES_IGNORED for Metamod, which then calls it (metamod/PassOnMeta.cpp).
// Supersede ends a call that the game or the engine must not see: nothing
// to do in the shim, MRES_SUPERCEDE in the Metamod form. A handler calls
// exactly one of them, as its last step on every path.
class CPassOn
{
public:
	static void ServerActivate(edict_t* pEdictList, int edictCount, int clientMax);
	static void StartFrame();
	static void ClientPutInServer(edict_t* pEntity);
	static void ClientDisconnect(edict_t* pEntity);
	static void ClientCommand(edict_t* pEntity);
	static void ClientUserInfoChanged(edict_t* pEntity, char* infobuffer);
	// The game's result in the shim; 0 in the Metamod form, where the
	// game's own result counts after MRES_IGNORED.
	static int AddToFullPack(entity_state_t* state, int e, edict_t* ent, edict_t* host,
		int hostflags, int player, unsigned char* pSet);

	static void MessageBegin(int msg_dest, int msg_type, const float* pOrigin, edict_t* ed);
	static void MessageEnd();
	static void WriteByte(int iValue);
	static void WriteChar(int iValue);
	static void WriteShort(int iValue);
	static void WriteLong(int iValue);
	static void WriteAngle(float flValue);
	static void WriteCoord(float flValue);
	static void WriteString(const char* sz);
	static void WriteEntity(int iValue);

	static void Supersede();
};

#endif
