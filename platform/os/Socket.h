#ifndef VRL_SOCKET_H
#define VRL_SOCKET_H

// Non-blocking IPv4 TCP client sockets over BSD sockets or Winsock 1.1.
// A socket is an int handle (a descriptor on Linux, a SOCKET on Windows);
// VRL_SOCKET_INVALID means none. Nothing here prints or logs.

enum
{
	VRL_SOCKET_INVALID = -1,
};

// Results of the operations below besides counts.
enum
{
	VRL_SOCKET_ERROR = -1,      // the operation failed for good
	VRL_SOCKET_WOULDBLOCK = -2, // nothing could be done now; try again later
};

// States of a connect.
enum EVrlConnect
{
	VRL_CONNECT_FAILED = -1,
	VRL_CONNECT_DONE = 0,
	VRL_CONNECT_PENDING = 1,    // in progress; ask VrlSocketConnectStatus later
};

// A new IPv4 stream socket, or VRL_SOCKET_INVALID. On Windows every socket
// holds its own WSAStartup (version 0x0201), released by VrlSocketClose; a
// failed open releases it at once.
int VrlSocketOpen();

// Puts the socket into non-blocking mode: on Linux its status flags become
// exactly O_NONBLOCK, on Windows FIONBIO 1. False when that failed.
bool VrlSocketSetNonBlocking(int s);

// Starts a connect to a dotted IPv4 address (no name lookup) and port.
// Text that is not an address fails without touching the network.
EVrlConnect VrlSocketConnect(int s, const char* ipv4Text, int port);

// Without waiting: whether a pending connect has finished, and how.
EVrlConnect VrlSocketConnectStatus(int s);

// Sends up to len bytes: the count sent, VRL_SOCKET_WOULDBLOCK or
// VRL_SOCKET_ERROR. A peer that has gone away never raises a signal.
int VrlSocketSend(int s, const char* data, int len);

// Receives up to size bytes: the count (> 0), 0 when the peer closed the
// connection, VRL_SOCKET_WOULDBLOCK or VRL_SOCKET_ERROR.
int VrlSocketRecv(int s, char* buf, int size);

// Closes a socket from VrlSocketOpen (and on Windows its WSAStartup).
// VRL_SOCKET_INVALID is ignored.
void VrlSocketClose(int s);

// Sockets opened here and not yet closed.
int VrlSocketOpenCount();

#endif
