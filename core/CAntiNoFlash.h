#ifndef VRL_CANTINOFLASH_H
#define VRL_CANTINOFLASH_H

#include "CSubSystem.h"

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
	virtual void OnPlayerFlash(CPlayer* p, float flashEnd);

	void AddCache(int index, float flashEnd);
	void ClearCache();
};

#endif
