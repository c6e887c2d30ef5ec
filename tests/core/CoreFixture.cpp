#include "CoreFixture.h"

#include "CPlayerManager.h"

CoreTest::CoreTest()
	: m_pServer(new CTestServer(32)), m_pCore(new CVorlin())
{
}

CoreTest::~CoreTest()
{
	m_pCore.reset();
	m_pServer.reset();
}

void CoreTest::NewServer(int maxClients)
{
	m_pServer.reset();
	m_pServer.reset(new CTestServer(maxClients));
}

void CoreTest::StartCore(int maxClients)
{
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

void CoreTest::Leave(int slot)
{
	m_pCore->OnLeaveGame(m_pServer->GetPlayer(slot));
	m_pServer->Disconnect(slot);
}

void CoreTest::Frame(float seconds)
{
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
	m_pServer->SetArgs(words);
	return m_pCore->OnClientCommand(m_pServer->GetPlayer(slot));
}
