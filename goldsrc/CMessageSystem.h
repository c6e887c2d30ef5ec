#ifndef VRL_GS_CMESSAGESYSTEM_H
#define VRL_GS_CMESSAGESYSTEM_H

#include "goldsrc_api.h"

// Watches the user messages the game writes for the screen-fade message and
// tells the core until when its receiver is fully flashed. The hooks sit in
// the engine's own table (the shim) or in Metamod's (the Metamod form); each
// does its own work and then passes the call on (CPassOn). Messages are never nested, so one set of
// statics describes the message being written.
class CMessageSystem
{
public:
	static int m_iArgv;               // counted writes (shorts and bytes) so far
	static int m_bMsgFlash;           // 1 while the current message is watched
	static float m_flHoldTime;        // hold time in 1/4096 seconds, as written
	static float m_flFullFlashTime;   // server time the full flash ends; 0 if none
	static edict_t* m_pReceiver;      // receiver given to the begin call

	// Back to idle, all members zero.
	static void Reset();

	static void Hooked_MessageBegin(int msg_dest, int msg_type, const float* pOrigin, edict_t* ed);
	static void Hooked_MessageEnd();
	static void Hooked_WriteByte(int iValue);
	static void Hooked_WriteChar(int iValue);
	static void Hooked_WriteShort(int iValue);
	static void Hooked_WriteLong(int iValue);
	static void Hooked_WriteAngle(float flValue);
	static void Hooked_WriteCoord(float flValue);
	static void Hooked_WriteString(const char* sz);
	static void Hooked_WriteEntity(int iValue);
};

#endif
