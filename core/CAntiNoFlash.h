#ifndef VRL_CANTINOFLASH_H
#define VRL_CANTINOFLASH_H

#include "CPlayer.h"
#include "CSubSystem.h"
#include "IServerPlugin.h"

// Keeps per slot the server time until which the player is fully flashed.
class CAntiNoFlash : public CSubSystem
{
public:
	float* m_pflFlashEnd; // max clients + 1 entries; 0 = not flashed

	CAntiNoFlash();
	explicit CAntiNoFlash(IServerPlugin* plugin);
	~CAntiNoFlash();

	void RunFrame() override;
	void Init(IServerPlugin* plugin) override;
	void OnJoinGame(CPlayer* p) override;
	void OnLeaveGame(CPlayer* p) override;
	void Unload() override;

	virtual bool IsPlayerFlashed(CPlayer* p);
	// The recorded half of the same, for a view kept while the enabled flag
	// is read at every pair. Written as "later than now" so that a NaN entry
	// counts as not flashed.
	bool FlashEndsLater(CPlayer* p)
	{
		return m_pflFlashEnd && m_pflFlashEnd[p->m_iIndex] > m_pPlugin->GetTime();
	}
	virtual void OnPlayerFlash(CPlayer* p, float flashEnd);

	void AddCache(int index, float flashEnd);
	void ClearCache();
};

#endif
