/*
 * Runs TCP client sockets without blocking the caller and reduces the differences between Winsock
 * and BSD sockets to one set of results. The order is open, set non-blocking, connect, poll the
 * connect status while it is pending, then send and receive, and finally close. WouldBlock turns
 * the last system error into "try later" or "failed", so it must be asked straight after the
 * failing call. A shared counter follows opens and closes.
 */
#include "Socket.h"
#include "OldGlibcSymbols.h"

#include <string.h>

#ifdef _WIN32
#include <winsock.h>
#else
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// Raised only once a socket exists and lowered in VrlSocketClose. It has no lock, so open and
// close from one thread.
static int s_iOpenSockets = 0;

#ifdef _WIN32
static bool WouldBlock()
{
	int e = WSAGetLastError();
	return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS || e == WSAEINTR;
}
#else
// An interrupted call counts as "try later" too, because a signal says nothing about the
// connection.
static bool WouldBlock()
{
	return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
#endif

int VrlSocketOpen()
{
#ifdef _WIN32
	WSADATA data;
	if (WSAStartup(0x0201, &data) != 0)
		return VRL_SOCKET_INVALID;
	SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
	if (s == INVALID_SOCKET)
	{
		WSACleanup();
		return VRL_SOCKET_INVALID;
	}
	s_iOpenSockets++;
	return static_cast<int>(s);
#else
	int s = socket(AF_INET, SOCK_STREAM, 0);
	if (s < 0)
		return VRL_SOCKET_INVALID;
	s_iOpenSockets++;
	return s;
#endif
}

bool VrlSocketSetNonBlocking(int s)
{
#ifdef _WIN32
	u_long on = 1;
	return ioctlsocket(static_cast<SOCKET>(s), FIONBIO, &on) == 0;
#else
	return fcntl(s, F_SETFL, O_NONBLOCK) == 0;
#endif
}

EVrlConnect VrlSocketConnect(int s, const char* ipv4Text, int port)
{
	if (!ipv4Text || port <= 0 || port > 65535)
		return VRL_CONNECT_FAILED;
	unsigned long addr = inet_addr(ipv4Text);
	if (addr == INADDR_NONE)
		return VRL_CONNECT_FAILED;

	struct sockaddr_in sa;
	memset(&sa, 0, sizeof(sa));
	sa.sin_family = AF_INET;
	sa.sin_port = htons(static_cast<unsigned short>(port));
	sa.sin_addr.s_addr = static_cast<decltype(sa.sin_addr.s_addr)>(addr);

#ifdef _WIN32
	if (connect(static_cast<SOCKET>(s), reinterpret_cast<struct sockaddr*>(&sa), sizeof(sa)) == 0)
		return VRL_CONNECT_DONE;
#else
	if (connect(s, reinterpret_cast<struct sockaddr*>(&sa), sizeof(sa)) == 0)
		return VRL_CONNECT_DONE;
	// An interrupted connect goes on in the background, like one in progress.
	if (errno == EINPROGRESS || errno == EINTR)
		return VRL_CONNECT_PENDING;
#endif
	return WouldBlock() ? VRL_CONNECT_PENDING : VRL_CONNECT_FAILED;
}

EVrlConnect VrlSocketConnectStatus(int s)
{
#ifdef _WIN32
	// Winsock reports a failed connect in the exception set, not as writable.
	fd_set writable;
	fd_set failed;
	FD_ZERO(&writable);
	FD_ZERO(&failed);
	FD_SET(static_cast<SOCKET>(s), &writable);
	FD_SET(static_cast<SOCKET>(s), &failed);
	struct timeval now = { 0, 0 };
	// Winsock ignores the first argument. The zero timeout makes this a poll that returns at once.
	int n = select(0, nullptr, &writable, &failed, &now);
	if (n < 0)
		return VRL_CONNECT_FAILED;
	if (FD_ISSET(static_cast<SOCKET>(s), &failed))
		return VRL_CONNECT_FAILED;
	if (FD_ISSET(static_cast<SOCKET>(s), &writable))
		return VRL_CONNECT_DONE;
	return VRL_CONNECT_PENDING;
#else
	// poll, not select: the descriptor may lie beyond FD_SETSIZE in a busy server.
	struct pollfd p;
	p.fd = s;
	p.events = POLLOUT;
	p.revents = 0;
	int n = poll(&p, 1, 0);
	if (n < 0)
		return errno == EINTR ? VRL_CONNECT_PENDING : VRL_CONNECT_FAILED;
	if (n == 0)
		return VRL_CONNECT_PENDING;
	int err = 0;
	socklen_t len = sizeof(err);
	// A socket also becomes writable when its connect fails, so SO_ERROR decides. Reading it
	// clears the pending error, so act on the first failure reported.
	if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
		return VRL_CONNECT_FAILED;
	if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
		return VRL_CONNECT_FAILED;
	return VRL_CONNECT_DONE;
#endif
}

int VrlSocketSend(int s, const char* data, int len)
{
#ifdef _WIN32
	int n = send(static_cast<SOCKET>(s), data, len, 0);
#else
	// MSG_NOSIGNAL: a host that has closed must not raise SIGPIPE in the server.
	int n = static_cast<int>(send(s, data, static_cast<size_t>(len), MSG_NOSIGNAL));
#endif
	if (n >= 0)
		return n;
	return WouldBlock() ? VRL_SOCKET_WOULDBLOCK : VRL_SOCKET_ERROR;
}

int VrlSocketRecv(int s, char* buf, int size)
{
#ifdef _WIN32
	int n = recv(static_cast<SOCKET>(s), buf, size, 0);
#else
	int n = static_cast<int>(recv(s, buf, static_cast<size_t>(size), 0));
#endif
	if (n >= 0)
		return n;
	return WouldBlock() ? VRL_SOCKET_WOULDBLOCK : VRL_SOCKET_ERROR;
}

void VrlSocketClose(int s)
{
	if (s == VRL_SOCKET_INVALID)
		return;
	// Closing the same handle twice would lower the count twice, so callers should set their copy
	// to VRL_SOCKET_INVALID afterwards.
	s_iOpenSockets--;
#ifdef _WIN32
	// The socket goes first, since the last WSACleanup of the process ends Winsock.
	closesocket(static_cast<SOCKET>(s));
	WSACleanup();
#else
	close(s);
#endif
}

int VrlSocketOpenCount()
{
	return s_iOpenSockets;
}
