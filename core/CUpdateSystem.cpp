#include "CUpdateSystem.h"

#include "IServerPlugin.h"
#include "Socket.h"
#include "Version.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The default update host lies outside this system and is never reachable
// from it (a documentation address and a reserved name).
static const char* const UPDATE_HOST_ADDRESS = "192.0.2.1";
static const char* const UPDATE_HOST_NAME = "update.vorlin.invalid";

enum
{
	UPDATE_PORT = 80,
	REPLY_REVISION_OFFSET = 232,  // status line and headers take exactly this much
	REPLY_MAX_BYTES = 1023,
	REVISION_MAX_DIGITS = 9,
	REQUEST_SIZE = 128,
};

static const float RECHECK_INTERVAL = 1800.0f;  // after a parsed revision
static const float ANNOUNCE_INTERVAL = 600.0f;
static const float RETRY_INTERVAL = 60.0f;      // after a failed or useless exchange
static const float EXCHANGE_TIMEOUT = 30.0f;    // a host that accepts but never answers

static void CopyText(char* dst, int size, const char* src)
{
	if (!src)
		src = "";
	snprintf(dst, static_cast<size_t>(size), "%s", src);
}

CUpdateSystem::CUpdateSystem()
	: m_iSocket(VRL_SOCKET_INVALID), m_iLastResult(0), m_iHeadRevision(0),
	  m_flNextAnnounce(0), m_flNextCheck(0), m_bSocketCreated(false), m_bConnected(false),
	  m_bSent(false), m_bClosed(false), m_bReceived(false), m_bConnecting(false),
	  m_iSentBytes(0), m_flGiveUp(0), m_iPort(UPDATE_PORT)
{
	memset(m_szBuffer, 0, sizeof(m_szBuffer));
	CopyText(m_szHostAddress, sizeof(m_szHostAddress), UPDATE_HOST_ADDRESS);
	CopyText(m_szHostName, sizeof(m_szHostName), UPDATE_HOST_NAME);
}

CUpdateSystem::~CUpdateSystem()
{
	DoClose();
}

void CUpdateSystem::Init(IServerPlugin* plugin)
{
	DoClose();
	m_pPlugin = plugin;
	m_flNextCheck = 0;
	m_flNextAnnounce = 0;
	m_bSocketCreated = false;
	SetEnabled(false);
}

void CUpdateSystem::OnNewMap()
{
	m_flNextAnnounce = 0;
	m_flNextCheck = 0;
	m_flGiveUp = 0;
}

void CUpdateSystem::OnJoinGame(CPlayer* p)
{
}

void CUpdateSystem::OnLeaveGame(CPlayer* p)
{
}

void CUpdateSystem::Unload()
{
	SetEnabled(false);
	DoClose();
}

void CUpdateSystem::SetUpdateHost(const char* ipv4, const char* hostName, int port)
{
	CopyText(m_szHostAddress, sizeof(m_szHostAddress), ipv4);
	CopyText(m_szHostName, sizeof(m_szHostName), hostName);
	m_iPort = port;
}

void CUpdateSystem::RunFrame()
{
	if (!IsEnabled() || !m_pPlugin)
		return;
	GetHeadRev();
	float now = m_pPlugin->GetTime();
	if (m_iHeadRevision > VRL_REVISION && now > m_flNextAnnounce)
	{
		m_pPlugin->HudPrintfAll("[VRL] A new version is available");
		m_flNextAnnounce = now + ANNOUNCE_INTERVAL;
	}
}

// One step of the exchange, going as far as the socket allows without
// waiting: create, connect, send, receive. A connect in progress and a reply
// not there yet are taken up again on the next step.
void CUpdateSystem::GetHeadRev()
{
	float now = m_pPlugin->GetTime();

	// A finished exchange (parsed, failed or answered with nothing usable)
	// is followed by a new one once its time has come.
	bool finished = m_bClosed || m_bReceived;
	if (!m_bSocketCreated || (finished && now > m_flNextCheck))
	{
		Startup();
		if (!m_bSocketCreated)
			return;
		m_flGiveUp = now + EXCHANGE_TIMEOUT;
	}
	if (m_bClosed || m_bReceived)
		return;

	if (!m_bConnected)
	{
		if (m_bConnecting)
			CheckCon();
		else
			Con(m_szHostAddress, m_iPort);
		if (m_bClosed)
		{
			RetryLater(now);
			return;
		}
	}
	if (m_bConnected && !m_bSent)
	{
		char request[REQUEST_SIZE];
		BuildRequest(request, sizeof(request));
		Snd(request);
		if (m_iLastResult == VRL_SOCKET_ERROR)
		{
			RetryLater(now);
			return;
		}
	}
	if (m_bConnected && m_bSent)
	{
		int r = Rev();
		m_iHeadRevision = r;
		if (m_bReceived)
		{
			if (r > 0)
			{
				DoClose();
				m_flNextCheck = now + RECHECK_INTERVAL;
			}
			else
				m_flNextCheck = now + RETRY_INTERVAL;
			return;
		}
		// The host closed without a reply, or the connection broke.
		if (m_iLastResult != VRL_SOCKET_WOULDBLOCK)
		{
			RetryLater(now);
			return;
		}
	}
	if (now > m_flGiveUp)
		RetryLater(now);
}

void CUpdateSystem::Startup()
{
	DoClose();
	m_bSent = false;
	m_bReceived = false;
	m_bClosed = false;
	m_bConnected = false;
	m_bConnecting = false;
	m_bSocketCreated = false;
	m_iSentBytes = 0;
	m_iLastResult = 0;

	m_iSocket = VrlSocketOpen();
	if (m_iSocket == VRL_SOCKET_INVALID)
	{
		m_iLastResult = -1;
		return;
	}
	// A blocking socket could hold up the server frame: without the mode,
	// the exchange does not start.
	if (!VrlSocketSetNonBlocking(m_iSocket))
	{
		VrlSocketClose(m_iSocket);
		m_iSocket = VRL_SOCKET_INVALID;
		m_iLastResult = -1;
		return;
	}
	m_bSocketCreated = true;
}

void CUpdateSystem::Con(const char* ipv4, int port)
{
	EVrlConnect r = VrlSocketConnect(m_iSocket, ipv4, port);
	m_iLastResult = r == VRL_CONNECT_FAILED ? -1 : 0;
	m_bConnecting = r == VRL_CONNECT_PENDING;
	m_bConnected = r == VRL_CONNECT_DONE;
	m_bClosed = r == VRL_CONNECT_FAILED;
}

void CUpdateSystem::CheckCon()
{
	EVrlConnect r = VrlSocketConnectStatus(m_iSocket);
	if (r == VRL_CONNECT_PENDING)
		return;
	m_bConnecting = false;
	m_bConnected = r == VRL_CONNECT_DONE;
	m_bClosed = r == VRL_CONNECT_FAILED;
	m_iLastResult = r == VRL_CONNECT_FAILED ? -1 : 0;
}

void CUpdateSystem::BuildRequest(char* buf, int size)
{
	snprintf(buf, static_cast<size_t>(size), "GET /vorlin/rev.txt HTTP/1.1\r\nHost: %s\r\n\r\n",
		m_szHostName);
}

// Sends what is left of the request; a part sent now is not sent again.
void CUpdateSystem::Snd(const char* text)
{
	int len = static_cast<int>(strlen(text));
	if (m_iSentBytes > len)
		m_iSentBytes = 0;
	int n = VrlSocketSend(m_iSocket, text + m_iSentBytes, len - m_iSentBytes);
	m_iLastResult = n;
	if (n < 0)
		return;
	m_iSentBytes += n;
	if (m_iSentBytes == len)
		m_bSent = true;
}

int CUpdateSystem::Rev()
{
	int n = VrlSocketRecv(m_iSocket, m_szBuffer, REPLY_MAX_BYTES);
	m_iLastResult = n;
	if (n == 0)
		return 0;
	if (n < 0)
		return -1;

	// Bytes beyond this reply are what an earlier reply or the zero fill left.
	char text[REVISION_MAX_DIGITS + 1];
	int len = 0;
	const char* body = m_szBuffer + REPLY_REVISION_OFFSET;
	while (len < REVISION_MAX_DIGITS && body[len] != '\0' && body[len] != '\n')
	{
		text[len] = body[len];
		len++;
	}
	text[len] = '\0';
	m_bReceived = true;
	return atoi(text);
}

void CUpdateSystem::DoClose()
{
	if (m_iSocket == VRL_SOCKET_INVALID)
		return;
	VrlSocketClose(m_iSocket);
	m_iSocket = VRL_SOCKET_INVALID;
	m_bConnecting = false;
	m_bClosed = true;
}

// Gives up the exchange: its socket is closed and a new one starts after a pause.
void CUpdateSystem::RetryLater(float now)
{
	DoClose();
	m_bClosed = true;
	m_flNextCheck = now + RETRY_INTERVAL;
}
