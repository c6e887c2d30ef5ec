#ifndef VRL_CRCONLOCK_H
#define VRL_CRCONLOCK_H

#include "CSubSystem.h"

// Once armed, puts rcon_password back to its first-frame value whenever it
// changes. It cannot be disarmed while the process runs.
class CRconLock : public CSubSystem
{
public:
	char* m_pszSavedRcon; // first-frame snapshot, owned

	CRconLock();
	~CRconLock();

	void RunFrame() override;
	void Init(IServerPlugin* plugin) override;
	void OnJoinGame(CPlayer* p) override;
	void OnLeaveGame(CPlayer* p) override;
	void Unload() override;

	virtual void InitLate(IServerPlugin* plugin);
	virtual void OnRconChanged();
	virtual void GetRcon();
};

#endif
