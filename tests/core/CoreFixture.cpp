/*
 * Drives a dispatcher and a test server together for the core's tests. A test calls StartCore,
 * lets clients in with Join or Add, then steps Frame or sends commands and looks at the server's
 * records. The helpers call the server and the dispatcher in a fixed order, which the tests build
 * on.
 */
#include "CoreFixture.h"

#include "CPlayerManager.h"

#include <ctype.h>
#include <string.h>

bool IsVersionReply(const std::string& reply, const std::string& head)
{
	const std::string compiled = "compiled ";
	// A reply shorter than the expected start compares unequal here, so the substr below begins
	// within the string.
	if (reply.compare(0, head.size() + compiled.size(), head + compiled) != 0)
		return false;
	const std::string stamp = reply.substr(head.size() + compiled.size());
	const char* shape = "Aaa _9 9999, 99:99:99\n";
	// Equal lengths let the loop index the shape by the stamp's positions.
	if (stamp.size() != strlen(shape))
		return false;
	for (size_t i = 0; i < stamp.size(); i++)
	{
		const unsigned char c = (unsigned char)stamp[i];
		bool fits;
		switch (shape[i])
		{
		case 'A': fits = isupper(c) != 0; break;
		case 'a': fits = islower(c) != 0; break;
		case '9': fits = isdigit(c) != 0; break;
		// The compiler pads a day below 10 with a space, so this place may hold either.
		case '_': fits = c == ' ' || isdigit(c); break;
		default: fits = c == (unsigned char)shape[i]; break;
		}
		if (!fits)
			return false;
	}
	return true;
}

CoreTest::CoreTest()
	: m_pServer(new CTestServer(32)), m_pCore(new CVorlin())
{
}

CoreTest::~CoreTest()
{
	// The dispatcher was given the server's pointer in Init, so it goes first.
	m_pCore.reset();
	m_pServer.reset();
}

void CoreTest::NewServer(int maxClients)
{
	// Destroying the old server while it is still current makes it empty the player manager before
	// the new one sizes it.
	m_pServer.reset();
	m_pServer.reset(new CTestServer(maxClients));
}

void CoreTest::StartCore(int maxClients)
{
	// With an equal size the server stays, and so does what a test has already set on it.
	if (maxClients != m_pServer->m_iMaxClients)
		NewServer(maxClients);
	m_pCore->Init(m_pServer.get());
}

CPlayer* CoreTest::Join(int slot, const TestClient& client)
{
	m_pServer->Connect(slot, client);
	CPlayer* p = m_pServer->GetPlayer(slot);
	m_pCore->OnJoinGame(p);
	return p;
}

CPlayer* CoreTest::Add(int slot, int team, float x, float y, float z, int ping)
{
	TestClient c;
	c.iTeam = team;
	c.vecOrigin[0] = x;
	c.vecOrigin[1] = y;
	c.vecOrigin[2] = z;
	c.iPing = ping;
	return Join(slot, c);
}

void CoreTest::SetVelocity(int slot, float x, float y, float z)
{
	edict_t* e = m_pServer->GetEdict(slot);
	e->vecVelocity[0] = x;
	e->vecVelocity[1] = y;
	e->vecVelocity[2] = z;
}

void CoreTest::Leave(int slot)
{
	m_pCore->OnLeaveGame(m_pServer->GetPlayer(slot));
	m_pServer->Disconnect(slot);
}

void CoreTest::Frame(float seconds)
{
	// Counting first gives the queries sent in this frame the new number; the clock moves last, so
	// the dispatcher sees the time at which the frame began.
	m_pServer->m_iFrame++;
	m_pCore->OnRunFrame();
	m_pServer->AdvanceTime(seconds);
}

void CoreTest::Frames(int count, float seconds)
{
	for (int i = 0; i < count; i++)
		Frame(seconds);
}

bool CoreTest::Command(const std::vector<std::string>& words)
{
	return m_pServer->RunCommand(words);
}

bool CoreTest::ClientCommand(int slot, const std::vector<std::string>& words)
{
	// The dispatcher gets only the player, so the words must be in place on the server before the
	// call.
	m_pServer->SetArgs(words);
	return m_pCore->OnClientCommand(m_pServer->GetPlayer(slot));
}
