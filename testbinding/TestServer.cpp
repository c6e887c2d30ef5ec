/*
 * Stands in for the game server in tests: an array of edicts and a simulated world give the input,
 * and vectors and maps record what the core prints, asks and sets. The newest server is the
 * current one, which the player, player manager and trace code reach through s_pCurrent. Connect
 * and Disconnect keep three things in step: the slot's edict, its box in the world and its record
 * in g_CPlayerManager.
 */
#include "TestServer.h"

#include "CPlayerManager.h"
#include "CRayTrace.h"
#include "TextLine.h"

#include <stdio.h>
#include <string.h>

CTestServer* CTestServer::s_pCurrent = 0;

CTestServer::CTestServer(int maxClients)
	: m_flTime(1.0f), m_iFrame(0), m_iMaxClients(maxClients), m_iNextEntity(maxClients + 1)
{
	// Zeroing would leave box 0 in each edict, so the loop below marks them as having no box.
	memset(m_Edicts, 0, sizeof(m_Edicts));
	for (int i = 0; i < TEST_MAX_EDICTS; i++)
	{
		m_Edicts[i].iIndex = i;
		m_Edicts[i].iBox = SIM_NO_BOX;
	}
	strcpy(m_Edicts[0].szClass, "worldspawn");
	// Class names are written in place, into edicts an earlier server may
	// have used with other names.
	CRayTrace::ForgetClassNames();
	// This must come before OnInit, which reads the slot count from the current server.
	s_pCurrent = this;
	g_CPlayerManager.OnShutdown();
	g_CPlayerManager.OnInit();
}

CTestServer::~CTestServer()
{
	// A server made later may have taken over; then the player manager is sized for that one and
	// must be left alone.
	if (s_pCurrent == this)
	{
		g_CPlayerManager.OnShutdown();
		g_CPlayerManager.m_iMaxClients = 0;
		g_CPlayerManager.m_iHighestIndex = 0;
		s_pCurrent = 0;
	}
}

void CTestServer::PrintfConsole(const char* fmt, ...)
{
	char line[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormatLine(line, fmt, ap);
	va_end(ap);
	m_Console.push_back(line);
}

void CTestServer::LogPrintf(const char* fmt, ...)
{
	// vsnprintf cuts longer text to 1023 characters; the record holds its own copy, so reusing the
	// buffer is harmless.
	static char s_szLog[1024];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_szLog, sizeof(s_szLog), fmt, ap);
	va_end(ap);
	m_Log.push_back(s_szLog);
}

int CTestServer::GetArgc()
{
	return (int)m_Args.size();
}

const char* CTestServer::GetArgv(int i)
{
	if (i < 0 || i >= (int)m_Args.size())
		return "";
	return m_Args[i].c_str();
}

const char* CTestServer::GetArgs()
{
	return m_strArgs.c_str();
}

void CTestServer::Init()
{
}

float CTestServer::GetTime()
{
	return m_flTime;
}

void CTestServer::SendCvarQuery(CPlayer* p, const char* name, int requestId)
{
	// The frame number lets a test tell in which frame a query was sent.
	m_Queries.push_back(TestQuery{ p->m_iIndex, name, requestId, m_iFrame });
}

void CTestServer::RegisterCommandCallback(const char* name, void (*handler)())
{
	m_RegisteredOrder.push_back(name);
	m_Registered[name] = handler;
}

void CTestServer::HudPrintfAll(const char* fmt, ...)
{
	char text[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormat(text, fmt, ap);
	va_end(ap);
	m_Chat.push_back(text);
}

const char* CTestServer::GetCvarValue(const char* name)
{
	// An unknown name is added with an empty value, so the caller gets an empty string rather than
	// null.
	return m_Cvars[name].c_str();
}

void CTestServer::SetCvarValue(const char* name, const char* value)
{
	// Each call is recorded, even one that sets the value already held.
	m_SetCvarCalls.push_back(std::string(name) + " " + value);
	m_Cvars[name] = value;
}

int CTestServer::AddBox(const float* mins, const float* maxs, const char* className)
{
	// Boxes take the edicts after the player slots: with 32 clients the first is 33 and the last
	// 255, which makes room for 223.
	if (m_iNextEntity >= TEST_MAX_EDICTS)
		return SIM_NO_BOX;
	edict_t* e = &m_Edicts[m_iNextEntity++];
	snprintf(e->szClass, sizeof(e->szClass), "%s", className);
	CRayTrace::ForgetClassNames();
	for (int k = 0; k < 3; k++)
	{
		e->vecMins[k] = mins[k];
		e->vecMaxs[k] = maxs[k];
	}
	// Passing the edict as owner is what lets a trace turn the box it hit back into an entity.
	e->iBox = m_World.AddBox(mins, maxs, className, false, e);
	return e->iBox;
}

int CTestServer::AddWall(float x0, float y0, float z0, float x1, float y1, float z1, const char* className)
{
	const float mins[3] = { x0, y0, z0 };
	const float maxs[3] = { x1, y1, z1 };
	return AddBox(mins, maxs, className);
}

edict_t* CTestServer::Connect(int slot, const TestClient& client)
{
	if (slot < 1 || slot > m_iMaxClients)
		return 0;
	edict_t* e = &m_Edicts[slot];
	// The box number has to outlive the memset, so that a slot used again takes its old box back
	// instead of adding another to the world.
	int box = e->iBox;
	memset(e, 0, sizeof(*e));
	e->iIndex = slot;
	strcpy(e->szClass, "player");
	snprintf(e->szName, sizeof(e->szName), "%s", client.pszName);
	snprintf(e->szAuthId, sizeof(e->szAuthId), "%s", client.pszAuthId);
	e->bFakeClient = client.bFake;
	e->iTeam = client.iTeam;
	e->iPing = client.iPing;
	e->iUserId = 100 + slot;
	e->bAlive = true;
	e->bSolid = true;
	const float mins[3] = { -16, -16, -36 };
	const float maxs[3] = { 16, 16, 36 };
	for (int k = 0; k < 3; k++)
	{
		e->vecOrigin[k] = client.vecOrigin[k];
		e->vecMins[k] = mins[k];
		e->vecMaxs[k] = maxs[k];
	}
	// Only the height differs from the zeros above: an origin at z 30 puts the eyes at 47.
	e->vecViewOfs[2] = 17;
	e->iBox = box;
	if (e->iBox == SIM_NO_BOX)
		e->iBox = m_World.AddBox(mins, maxs, "player", true, e);
	else
		m_World.GetBox(e->iBox)->bActive = true;
	// A new box lies around the world's origin and a reused one where it was last set, so it is
	// moved to the client's place before the player manager hears of the join.
	SyncBox(slot);
	g_CPlayerManager.OnClientPutInServer(e);
	return e;
}

void CTestServer::Disconnect(int slot)
{
	// The slot must be one that Connect filled. The edict keeps its data and box number
	// afterwards, which the next Connect relies on.
	edict_t* e = &m_Edicts[slot];
	g_CPlayerManager.OnClientDisconnect(e);
	m_World.RemoveBox(e->iBox);
}

CPlayer* CTestServer::GetPlayer(int slot)
{
	return g_CPlayerManager.GetPlayerByIndex(slot);
}

void CTestServer::SetOrigin(int slot, float x, float y, float z)
{
	edict_t* e = &m_Edicts[slot];
	e->vecOrigin[0] = x;
	e->vecOrigin[1] = y;
	e->vecOrigin[2] = z;
	SyncBox(slot);
}

void CTestServer::SyncBox(int slot)
{
	edict_t* e = &m_Edicts[slot];
	float mins[3], maxs[3];
	for (int k = 0; k < 3; k++)
	{
		// The edict's bounds are relative to its origin, the world's are absolute: an origin x of
		// 500 gives 484 to 516.
		mins[k] = e->vecOrigin[k] + e->vecMins[k];
		maxs[k] = e->vecOrigin[k] + e->vecMaxs[k];
	}
	m_World.SetBox(e->iBox, mins, maxs);
}

void CTestServer::SetArgs(const std::vector<std::string>& words)
{
	m_Args = words;
	m_strArgs.clear();
	// Word 0 is the command's name and is left out, so "say", "hello", "there" gives "hello
	// there".
	for (size_t i = 1; i < words.size(); i++)
	{
		if (i > 1)
			m_strArgs += ' ';
		m_strArgs += words[i];
	}
}

bool CTestServer::RunCommand(const std::vector<std::string>& words)
{
	if (words.empty())
		return false;
	auto it = m_Registered.find(words[0]);
	if (it == m_Registered.end())
		return false;
	// The handler takes no parameters and can read its words only through the server, so they are
	// set before it runs.
	SetArgs(words);
	it->second();
	return true;
}
