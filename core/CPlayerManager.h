#ifndef VRL_CPLAYERMANAGER_H
#define VRL_CPLAYERMANAGER_H

#include "CPlayer.h"

// Owns the player records, one per slot, indexed by entity index
// (element 0 holds no player). One global instance per deliverable.
class CPlayerManager
{
public:
	int m_iCount;         // connected players; read by nobody
	int m_iMaxClients;    // fixed by OnInit
	int m_iHighestIndex;  // highest slot in use, 0 when none
	CPlayer* m_pPlayers;  // m_iMaxClients + 1 records

	~CPlayerManager();

	// Engine-specific: the maximum client count and a client's entity index.
	void OnInit();
	void OnShutdown();
	void OnClientPutInServer(void* edict);
	// Engine-independent bookkeeping.
	void OnClientDisconnect(void* edict);
	// The first in-use record, in slot order, that holds edict; else null.
	CPlayer* FindByEdict(const void* edict);
	CPlayer* GetSpectatedPlayerByPlayer(CPlayer* p);
	bool IsPlayer(int i);
	void OnTick() {}
	void OnClientSettingsChanged(CPlayer*) {}
	bool OnClientCommand(CPlayer*) { return true; }

	// Sizes and zero-fills the records; false when they cannot be allocated
	// (the manager then has no slots).
	bool AllocateSlots(int maxClients);
	// Fills the record of slot index from edict; other indices are ignored.
	void FillSlot(int index, void* edict);

	// The one lookup rule: the in-use record of slot i, else null.
	CPlayer* GetPlayerByIndex(int i)
	{
		if (i < 1 || i > m_iMaxClients || !m_pPlayers[i].m_bInUse)
			return 0;
		return &m_pPlayers[i];
	}
};

extern CPlayerManager g_CPlayerManager;

#endif
