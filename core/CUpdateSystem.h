#ifndef VRL_CUPDATESYSTEM_H
#define VRL_CUPDATESYSTEM_H

#include "CSubSystem.h"

// Asks the update host over HTTP for the head revision and announces a newer
// one in chat. Disabled in the running system: nothing enables it and the
// dispatcher never runs its frame step.
class CUpdateSystem : public CSubSystem
{
public:
	int m_iSocket;             // socket of the exchange; VRL_SOCKET_INVALID when none is open
	int m_iLastResult;         // result of the last socket step
	char m_szBuffer[1024];     // receive buffer, zero at construction, never cleared
	int m_iHeadRevision;       // last read; -1 while a reply is awaited, 0 for none
	float m_flNextAnnounce;    // server time after which the next announcement may go out
	float m_flNextCheck;       // server time after which a finished exchange is followed by a new one
	bool m_bSocketCreated;
	bool m_bConnected;
	bool m_bSent;
	bool m_bClosed;            // the exchange is over: failed, or closed after a reply
	bool m_bReceived;          // a reply was received and parsed
	bool m_bConnecting;        // a connect is in progress
	int m_iSentBytes;          // bytes of the request already sent
	float m_flGiveUp;          // server time at which an unfinished exchange is abandoned

	// Settings of the update host; the defaults are the module's constants.
	char m_szHostAddress[16];  // dotted IPv4, connected to without a lookup
	char m_szHostName[64];     // sent in the Host line
	int m_iPort;

	CUpdateSystem();
	~CUpdateSystem();

	void RunFrame() override;
	void Init(IServerPlugin* plugin) override;
	void OnJoinGame(CPlayer* p) override;
	void OnLeaveGame(CPlayer* p) override;
	void Unload() override;
	// A new map: the three times are due at once.
	void OnNewMap();

	void SetUpdateHost(const char* ipv4, const char* hostName, int port);

	void GetHeadRev();
	void Startup();
	void Con(const char* ipv4, int port);
	void Snd(const char* text);
	int Rev();
	void DoClose();

private:
	void CheckCon();
	void RetryLater(float now);
	void BuildRequest(char* buf, int size);
};

#endif
