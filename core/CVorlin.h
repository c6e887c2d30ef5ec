#ifndef VRL_CVORLIN_H
#define VRL_CVORLIN_H

#include "CAntiNoFlash.h"
#include "CAntiWallhack.h"
#include "CCvarBlock.h"
#include "CRconLock.h"
#include "CUpdateSystem.h"
#include "ServerClock.h"

class IServerPlugin;
class CPlayer;

// The core's entry for every engine event; owns the five feature modules.
class CVorlin
{
public:
	IServerPlugin* m_pPlugin;
	CAntiWallhack* m_pAntiWallhack;
	CAntiNoFlash* m_pAntiNoFlash;
	CCvarBlock* m_pCvarBlock;
	CUpdateSystem* m_pUpdateSystem;
	CRconLock* m_pRconLock;
	CAntiWallhack m_AntiWallhack;
	CAntiNoFlash m_AntiNoFlash;
	CCvarBlock m_CvarBlock;
	CUpdateSystem m_UpdateSystem;
	CRconLock m_RconLock;
	bool m_bInited;  // the rcon snapshot has been taken (first frame)
	CServerClock m_Clock;   // the frames' server time; it goes back on every new map

	CVorlin();

	void Init(IServerPlugin* plugin);
	void OnRunFrame();
	void OnJoinGame(CPlayer* p);
	void OnLeaveGame(CPlayer* p);
	void OnPlayerFlash(CPlayer* p, float flashEnd);
	bool OnClientCommand(CPlayer* p);
	void OnCvarValue(CPlayer* p, const char* name, float value, const char* text, bool ok);
	// True to send player entity entIndex to viewer's client.
	bool CheckTransmit(CPlayer* viewer, int entIndex);
	void Pause();
	void UnPause();
};

extern CVorlin g_CVorlin;

#endif
