#ifndef VRL_CPLAYER_H
#define VRL_CPLAYER_H

#include "AuthId.h"
#include "CTransmitView.h"
#include "FormatCheck.h"

struct edict_t;

// The record of one player slot. The layout is the same in every deliverable;
// each binding implements the operations over its engine's entity data.
// Records are zero-filled by the player manager and filled by Init.
class CPlayer
{
public:
	int m_iIndex;            // slot = entity index, 1..max clients; 0 without entity
	edict_t* m_pEdict;       // the client's entity handle (binding only)
	char* m_pszNickName;     // name as taken at Init
	char m_szAuthId[VRL_AUTHID_SIZE]; // authentication id, copied at Init (cut to fit)
	bool m_bIsBot;           // by the one bot rule (AuthId.h)
	bool m_bIsHLTV;
	bool m_bInUse;           // the slot holds a connected player
	bool m_bKickAsked;       // a kick was asked for; cleared when the slot is left
	float* m_pvecOrigin;     // live origin (x, y, z)
	float m_vecEyeOrigin[3]; // storage for GetEyeOrigin
	float* m_pvecVelocity;   // live velocity, units per second
	float* m_pvecMaxs;       // live box maxs, offsets from the origin
	float* m_pvecMins;       // live box mins, offsets from the origin
	float m_flInterp;        // client interpolation time in seconds, as last reported
	int m_iUserId;           // engine user id (Source binding only)
	CTransmitView m_TransmitView; // this client's view in the transmit check (CVorlin)

	void Init(void* edict);
	// Whether a cvar query may go to this client: he is in use, no bot (a
	// bot has no connection to carry it, and never answers) and not being
	// kicked. IServerPlugin::QueryCvar asks it of every query.
	bool MayBeAsked() const { return m_bInUse && !m_bIsBot && !m_bKickAsked; }
	char* GetNickName();
	void ReloadNickName();
	float* GetMins();
	float* GetMaxs();
	float* GetEyeOrigin();   // valid until the next call on this record
	int GetPing();           // milliseconds
	int GetPlayerId();
	void QueryPlayerCvar(const char* name);
	bool IsSpec();
	bool IsAlive();
	int GetTeamNum();
	int GetSpectatedPlayerIndex();
	bool IsSolid();
	// A player is kicked once: after the first kick line (Kick's, or the
	// one Ban ends with) no other is run for him until he has left.
	void Ban(int unused, const char* reason);
	VRL_PRINTF(2, 3) void Kick(const char* fmt, ...);
	VRL_PRINTF(2, 3) void PrintConsole(const char* fmt, ...);

private:
	// The binding's half of Ban, Kick and PrintConsole, which build the lines
	// (core/CPlayer.cpp): runs one server command line (the line end is added
	// here) and prints one finished line in this client's console.
	static void RunServerLine(const char* line);
	void PrintLine(const char* line);
};

#endif
