#include "CoreFixture.h"

#include "CUpdateSystem.h"
#include "Socket.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <string.h>

#ifdef _WIN32
#include <winsock.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace
{

const char* const HOST_NAME = "test.vorlin.invalid";
const char* const REQUEST = "GET /vorlin/rev.txt HTTP/1.1\r\nHost: test.vorlin.invalid\r\n\r\n";
const char* const ANNOUNCEMENT = "[VRL] A new version is available";

// The test's own side of the wire: plain OS sockets, not the layer under test,
// so that VrlSocketOpenCount counts the module's sockets alone.
#ifdef _WIN32
typedef SOCKET TestSocket;
typedef int TestAddrLen;
const TestSocket NO_SOCKET = INVALID_SOCKET;
void CloseTestSocket(TestSocket s)
{
	closesocket(s);
}
void SetNonBlocking(TestSocket s)
{
	u_long on = 1;
	ioctlsocket(s, FIONBIO, &on);
}
const int SEND_FLAGS = 0;
#else
typedef int TestSocket;
typedef socklen_t TestAddrLen;
const TestSocket NO_SOCKET = -1;
void CloseTestSocket(TestSocket s)
{
	close(s);
}
void SetNonBlocking(TestSocket s)
{
	fcntl(s, F_SETFL, O_NONBLOCK);
}
const int SEND_FLAGS = MSG_NOSIGNAL;
#endif

// Waits until one of the sockets is ready, or the time is up; a bound for a
// test that fails, never a pause for one that passes.
void WaitReady(const std::vector<TestSocket>& readable, const std::vector<TestSocket>& writable)
{
	if (readable.empty() && writable.empty())
		return;
	fd_set r;
	fd_set w;
	fd_set e;
	FD_ZERO(&r);
	FD_ZERO(&w);
	FD_ZERO(&e);
	int top = 0;
	for (TestSocket s : readable)
	{
		FD_SET(s, &r);
		top = std::max(top, static_cast<int>(s));
	}
	for (TestSocket s : writable)
	{
		FD_SET(s, &w);
		FD_SET(s, &e);
		top = std::max(top, static_cast<int>(s));
	}
	struct timeval limit = { 2, 0 };
	select(top + 1, &r, &w, &e, &limit);
}

// A loopback port on which nobody listens: bound once, then released.
int ClosedPort()
{
	TestSocket s = socket(AF_INET, SOCK_STREAM, 0);
	struct sockaddr_in sa;
	memset(&sa, 0, sizeof(sa));
	sa.sin_family = AF_INET;
	sa.sin_addr.s_addr = inet_addr("127.0.0.1");
	sa.sin_port = 0;
	bind(s, reinterpret_cast<struct sockaddr*>(&sa), sizeof(sa));
	TestAddrLen len = sizeof(sa);
	getsockname(s, reinterpret_cast<struct sockaddr*>(&sa), &len);
	CloseTestSocket(s);
	return ntohs(sa.sin_port);
}

// A reply whose status line and headers take exactly 232 bytes, so that the
// body starts where the module reads the revision.
std::string ReplyWithBody(const std::string& body)
{
	std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
		std::to_string(body.size()) + "\r\nX-Pad: ";
	const std::string end = "\r\n\r\n";
	head += std::string(232 - head.size() - end.size(), 'p');
	head += end;
	return head + body;
}

enum EHostMode
{
	HOST_REPLY,          // answers every request and keeps the connection until the module closes
	HOST_CLOSE_SILENTLY, // reads the request and closes without a byte
	HOST_NEVER_REPLY,    // reads the request and keeps quiet
};

// A single-threaded HTTP host on 127.0.0.1, driven between module steps.
class CTestHost
{
public:
	CTestHost(EHostMode mode, const std::string& reply)
		: m_eMode(mode), m_strReply(reply)
	{
#ifdef _WIN32
		WSADATA data;
		WSAStartup(0x0101, &data);
#endif
		m_Listen = socket(AF_INET, SOCK_STREAM, 0);
		struct sockaddr_in sa;
		memset(&sa, 0, sizeof(sa));
		sa.sin_family = AF_INET;
		sa.sin_addr.s_addr = inet_addr("127.0.0.1");
		sa.sin_port = 0;
		m_bOk = m_Listen != NO_SOCKET && bind(m_Listen, reinterpret_cast<struct sockaddr*>(&sa), sizeof(sa)) == 0 &&
			listen(m_Listen, 4) == 0;
		TestAddrLen len = sizeof(sa);
		getsockname(m_Listen, reinterpret_cast<struct sockaddr*>(&sa), &len);
		m_iPort = ntohs(sa.sin_port);
		SetNonBlocking(m_Listen);
	}

	~CTestHost()
	{
		if (m_Conn != NO_SOCKET)
			CloseTestSocket(m_Conn);
		if (m_Listen != NO_SOCKET)
			CloseTestSocket(m_Listen);
#ifdef _WIN32
		WSACleanup();
#endif
	}

	// Accepts, reads and answers as far as possible without waiting.
	void Pump()
	{
		if (m_Conn == NO_SOCKET)
		{
			TestSocket c = accept(m_Listen, nullptr, nullptr);
			if (c == NO_SOCKET)
				return;
			SetNonBlocking(c);
			m_Conn = c;
			m_bAnswered = false;
			m_Requests.push_back(std::string());
		}
		char buf[512];
		for (;;)
		{
			int n = recv(m_Conn, buf, sizeof(buf), 0);
			if (n < 0)
				break;
			if (n == 0)
			{
				CloseConn();
				return;
			}
			m_Requests.back().append(buf, n);
		}
		if (m_bHold || m_bAnswered || m_Requests.back().find("\r\n\r\n") == std::string::npos)
			return;
		m_bAnswered = true;
		if (m_eMode == HOST_REPLY)
			send(m_Conn, m_strReply.data(), static_cast<int>(m_strReply.size()), SEND_FLAGS);
		else if (m_eMode == HOST_CLOSE_SILENTLY)
			CloseConn();
	}

	// The sockets on which the host expects something next.
	void AddWaits(std::vector<TestSocket>& readable) const
	{
		readable.push_back(m_Listen);
		if (m_Conn != NO_SOCKET)
			readable.push_back(m_Conn);
	}

	bool m_bOk = false;
	bool m_bHold = false;                // keeps the answer back while set
	int m_iPort = 0;
	std::vector<std::string> m_Requests; // every byte each connection delivered

private:
	void CloseConn()
	{
		CloseTestSocket(m_Conn);
		m_Conn = NO_SOCKET;
	}

	EHostMode m_eMode;
	std::string m_strReply;
	TestSocket m_Listen = NO_SOCKET;
	TestSocket m_Conn = NO_SOCKET;
	bool m_bAnswered = false;
};

class UpdateSystemTest : public CoreTest
{
protected:
	void SetUp() override
	{
		NewServer(8);
		m_iBaseSockets = VrlSocketOpenCount();
		m_pUpdate.reset(new CUpdateSystem());
		m_pUpdate->Init(&Server());
	}

	void TearDown() override
	{
		m_pUpdate.reset();
		m_pCore.reset();
		// Every socket the modules opened was closed, none twice.
		EXPECT_EQ(OpenSockets(), 0);
	}

	// Sockets of the layer open now that were not open before the test.
	int OpenSockets() { return VrlSocketOpenCount() - m_iBaseSockets; }

	CUpdateSystem& Update() { return *m_pUpdate; }

	void StartHost(EHostMode mode, const std::string& reply) { StartHostFor(Update(), mode, reply); }

	void StartHostFor(CUpdateSystem& module, EHostMode mode, const std::string& reply)
	{
		m_pHost.reset(new CTestHost(mode, reply));
		ASSERT_TRUE(m_pHost->m_bOk) << "no loopback listener for the test host";
		module.SetUpdateHost("127.0.0.1", HOST_NAME, m_pHost->m_iPort);
		module.SetEnabled(true);
	}

	int Announcements()
	{
		const std::vector<std::string>& c = Server().m_Chat;
		return static_cast<int>(std::count(c.begin(), c.end(), std::string(ANNOUNCEMENT)));
	}

	// One module step, then the host serves.
	void Step(CUpdateSystem& module)
	{
		module.RunFrame();
		if (m_pHost)
			m_pHost->Pump();
	}

	// Steps without waiting for the network: for spans in which nothing is due.
	void Steps(CUpdateSystem& module, int count)
	{
		for (int i = 0; i < count; i++)
			Step(module);
	}

	// Steps until done holds, at most maxSteps; between steps it waits for
	// the next socket event that the exchange needs.
	bool Drive(CUpdateSystem& module, const std::function<bool()>& done, int maxSteps = 50)
	{
		for (int i = 0; i < maxSteps; i++)
		{
			Step(module);
			if (done())
				return true;
			// Only an exchange under way has something to wait for; the
			// host's sockets join in, as the host may have to act first.
			std::vector<TestSocket> readable;
			std::vector<TestSocket> writable;
			if (module.m_iSocket != VRL_SOCKET_INVALID)
			{
				if (module.m_bConnecting)
					writable.push_back(static_cast<TestSocket>(module.m_iSocket));
				else if (module.m_bSent && !module.m_bReceived)
					readable.push_back(static_cast<TestSocket>(module.m_iSocket));
			}
			if (m_pHost && !(readable.empty() && writable.empty()))
				m_pHost->AddWaits(readable);
			WaitReady(readable, writable);
			Server().AdvanceTime(0.01f);
		}
		return done();
	}

	bool DriveUntilReceived(CUpdateSystem& module)
	{
		return Drive(module, [&] { return module.m_bReceived; });
	}

	std::unique_ptr<CUpdateSystem> m_pUpdate;
	std::unique_ptr<CTestHost> m_pHost;
	int m_iBaseSockets = 0;
};

struct ReplyCase
{
	const char* pszName;
	std::string strReply;
	int iRevision;
	bool bAnnounced;
};

const ReplyCase REPLY_CASES[] = {
	{ "NewerRevision", ReplyWithBody("1729\n"), 1729, true },
	{ "OwnRevision", ReplyWithBody("1728\n"), 1728, false },
	{ "NineDigitsAtMost", ReplyWithBody("1234567890\n"), 123456789, true },
	{ "EndedByCarriageReturnLineFeed", ReplyWithBody("1729\r\n"), 1729, true },
	{ "EndedByTheReply", ReplyWithBody("1730"), 1730, true },
	{ "StartsWithALetter", ReplyWithBody("v1729\n"), 0, false },
	{ "ShorterThanTheHeaders", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n1729", 0, false },
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
	*os << c.pszName;
}

class UpdateReplyTest : public UpdateSystemTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(UpdateReplyTest, ReadsTheRevisionAtByte232)
{
	const ReplyCase& c = GetParam();
	StartHost(HOST_REPLY, c.strReply);
	ASSERT_TRUE(DriveUntilReceived(Update()));

	EXPECT_EQ(Update().m_iHeadRevision, c.iRevision);
	EXPECT_EQ(Announcements(), c.bAnnounced ? 1 : 0);
	ASSERT_EQ(m_pHost->m_Requests.size(), 1u);
	if (c.iRevision > 0)
	{
		// A parsed revision ends the exchange; the host sees the close.
		EXPECT_EQ(Update().m_iSocket, VRL_SOCKET_INVALID);
		EXPECT_EQ(OpenSockets(), 0);
		EXPECT_FLOAT_EQ(Update().m_flNextCheck, Server().GetTime() + 1800);
		Steps(Update(), 3);
		EXPECT_EQ(OpenSockets(), 0);
		EXPECT_EQ(m_pHost->m_Requests.size(), 1u);
	}
	else
	{
		// A reply without a usable revision still counts as received.
		EXPECT_NE(Update().m_iSocket, VRL_SOCKET_INVALID);
	}
	EXPECT_EQ(m_pHost->m_Requests[0], REQUEST);
}

INSTANTIATE_TEST_SUITE_P(Replies, UpdateReplyTest, ::testing::ValuesIn(REPLY_CASES),
	[](const ::testing::TestParamInfo<ReplyCase>& row) { return std::string(row.param.pszName); });

TEST_F(UpdateSystemTest, AnnouncesEvery600SecondsAndRechecksAfter1800)
{
	StartHost(HOST_REPLY, ReplyWithBody("1729\n"));
	ASSERT_TRUE(DriveUntilReceived(Update()));
	const float first = Server().GetTime();
	EXPECT_EQ(Announcements(), 1);

	Server().m_flTime = first + 599;
	Step(Update());
	EXPECT_EQ(Announcements(), 1);
	Server().m_flTime = first + 601;
	Step(Update());
	EXPECT_EQ(Announcements(), 2);
	Server().m_flTime = first + 1200;
	Step(Update());
	EXPECT_EQ(Announcements(), 2);
	Server().m_flTime = first + 1202;
	Step(Update());
	EXPECT_EQ(Announcements(), 3);
	EXPECT_EQ(m_pHost->m_Requests.size(), 1u);

	// Past the recheck time a new exchange starts; while its reply is awaited
	// the head revision reads -1 and the announcements pause, although one
	// is due again (from first + 1802).
	m_pHost->m_bHold = true;
	Server().m_flTime = first + 1801;
	ASSERT_TRUE(Drive(Update(), [&] { return Update().m_bSent; }));
	EXPECT_EQ(Update().m_iHeadRevision, -1);
	EXPECT_EQ(Announcements(), 3);
	Server().m_flTime = first + 1810;
	Steps(Update(), 3);
	EXPECT_EQ(Update().m_iHeadRevision, -1);
	EXPECT_EQ(Announcements(), 3);

	m_pHost->m_bHold = false;
	ASSERT_TRUE(DriveUntilReceived(Update()));
	EXPECT_EQ(Update().m_iHeadRevision, 1729);
	EXPECT_EQ(Announcements(), 4);
	ASSERT_EQ(m_pHost->m_Requests.size(), 2u);
	EXPECT_EQ(m_pHost->m_Requests[1], REQUEST);
}

// The clock starts again with every map: at the new map's first frame the
// dispatcher has the module forget the times it set on the earlier clock.
TEST_F(UpdateSystemTest, TimersOfAnEarlierMapAreNotWaitedFor)
{
	StartCore(8);
	CUpdateSystem& module = Core().m_UpdateSystem;
	StartHostFor(module, HOST_REPLY, ReplyWithBody("1729\n"));
	Server().m_flTime = 5000.0f;
	Frame();
	ASSERT_TRUE(DriveUntilReceived(module));
	EXPECT_EQ(Announcements(), 1);

	Server().m_flTime = 1.0f;
	Frame();
	Step(module);
	EXPECT_EQ(Announcements(), 2);
	ASSERT_TRUE(Drive(module, [&] { return m_pHost->m_Requests.size() == 2; }));
	EXPECT_EQ(m_pHost->m_Requests[1], REQUEST);
	ASSERT_TRUE(DriveUntilReceived(module));

	// A silent host met before the map change is given up at once.
	m_pHost->m_bHold = true;
	Server().m_flTime = 5000.0f;
	Frame();
	ASSERT_TRUE(Drive(module, [&] { return module.m_bSent && m_pHost->m_Requests.size() == 3; }));
	Server().m_flTime = 1.0f;
	Frame();
	Step(module);
	EXPECT_TRUE(module.m_bClosed);
}

TEST_F(UpdateSystemTest, ShowheadrevReportsTheRevisionTheModuleRead)
{
	StartCore(8);
	CUpdateSystem& module = Core().m_UpdateSystem;
	StartHostFor(module, HOST_REPLY, ReplyWithBody("1729\n"));
	ASSERT_TRUE(DriveUntilReceived(module));

	Server().m_Console.clear();
	ASSERT_TRUE(Command({ "showheadrev" }));
	const std::vector<std::string> expected = { "Update available!\n", "Your revision: 1728\nHeadRevision: 1729\n" };
	EXPECT_EQ(Server().m_Console, expected);
}

TEST_F(UpdateSystemTest, HostClosingWithoutDataIsRetriedAfterAPause)
{
	StartHost(HOST_CLOSE_SILENTLY, "");
	ASSERT_TRUE(Drive(Update(), [&] { return Update().m_bClosed; }));
	EXPECT_EQ(Update().m_iHeadRevision, 0);
	EXPECT_FALSE(Update().m_bReceived);
	EXPECT_EQ(OpenSockets(), 0);
	EXPECT_EQ(Announcements(), 0);
	ASSERT_EQ(m_pHost->m_Requests.size(), 1u);
	EXPECT_EQ(m_pHost->m_Requests[0], REQUEST);

	const float failed = Server().GetTime();
	Server().m_flTime = failed + 59;
	Steps(Update(), 3);
	EXPECT_EQ(OpenSockets(), 0);
	EXPECT_EQ(m_pHost->m_Requests.size(), 1u);
	Server().m_flTime = failed + 61;
	ASSERT_TRUE(Drive(Update(), [&] { return m_pHost->m_Requests.size() == 2 && Update().m_bClosed; }));
	EXPECT_EQ(m_pHost->m_Requests[1], REQUEST);
}

TEST_F(UpdateSystemTest, RefusedConnectClosesTheSocketAndRetriesAfterAPause)
{
	Update().SetUpdateHost("127.0.0.1", HOST_NAME, ClosedPort());
	Update().SetEnabled(true);
	ASSERT_TRUE(Drive(Update(), [&] { return Update().m_bClosed; }));
	EXPECT_FALSE(Update().m_bConnected);
	EXPECT_FALSE(Update().m_bSent);
	EXPECT_EQ(Update().m_iHeadRevision, 0);
	EXPECT_EQ(Update().m_iSocket, VRL_SOCKET_INVALID);
	EXPECT_EQ(OpenSockets(), 0);

	// Nothing new until the pause is over, then one more attempt.
	const float failed = Server().GetTime();
	const float retryAt = Update().m_flNextCheck;
	EXPECT_FLOAT_EQ(retryAt, failed + 60);
	Server().m_flTime = failed + 59;
	Steps(Update(), 3);
	EXPECT_TRUE(Update().m_bClosed);
	EXPECT_EQ(Update().m_iSocket, VRL_SOCKET_INVALID);
	EXPECT_EQ(Update().m_flNextCheck, retryAt);
	Server().m_flTime = failed + 61;
	ASSERT_TRUE(Drive(Update(), [&] { return Update().m_bClosed; }));
	EXPECT_GT(Update().m_flNextCheck, failed + 120);
	EXPECT_EQ(OpenSockets(), 0);
}

TEST_F(UpdateSystemTest, SilentHostIsGivenUpAfter30Seconds)
{
	StartHost(HOST_NEVER_REPLY, "");
	ASSERT_TRUE(Drive(Update(), [&] { return Update().m_bSent && m_pHost->m_Requests.size() == 1; }));
	const float sent = Server().GetTime();
	Steps(Update(), 5);
	EXPECT_EQ(Update().m_iHeadRevision, -1);
	EXPECT_FALSE(Update().m_bClosed);

	Server().m_flTime = sent + 31;
	Step(Update());
	EXPECT_TRUE(Update().m_bClosed);
	EXPECT_EQ(OpenSockets(), 0);
	EXPECT_EQ(m_pHost->m_Requests[0], REQUEST);
}

TEST_F(UpdateSystemTest, DisabledModuleOpensNoSocket)
{
	StartHost(HOST_REPLY, ReplyWithBody("1729\n"));
	Update().SetEnabled(false);
	Steps(Update(), 100);
	EXPECT_FALSE(Update().m_bSocketCreated);
	EXPECT_EQ(OpenSockets(), 0);
	EXPECT_TRUE(m_pHost->m_Requests.empty());
}

TEST_F(UpdateSystemTest, TheRunningSystemNeverOpensASocket)
{
	StartCore(8);
	CUpdateSystem& module = Core().m_UpdateSystem;
	EXPECT_FALSE(module.IsEnabled());
	for (int i = 0; i < 500; i++)
		Frame(5.0f);
	EXPECT_FALSE(module.m_bSocketCreated);
	EXPECT_EQ(module.m_iSocket, VRL_SOCKET_INVALID);
	EXPECT_EQ(OpenSockets(), 0);
	EXPECT_EQ(module.m_iHeadRevision, 0);
	EXPECT_EQ(Announcements(), 0);

	Server().m_Console.clear();
	ASSERT_TRUE(Command({ "showheadrev" }));
	EXPECT_EQ(Server().m_Console, std::vector<std::string>{ "Your revision: 1728\nHeadRevision: 0\n" });

	m_pCore.reset();
	EXPECT_EQ(OpenSockets(), 0);
}

} // namespace
