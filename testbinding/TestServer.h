#ifndef VRL_TESTSERVER_H
#define VRL_TESTSERVER_H

// The test binding: CPlayer, CPlayerManager and CRayTrace over a small
// in-memory world, and a recording IServerPlugin. Used by the unit tests and
// the scripted session; never linked into a deliverable.

#include "IServerPlugin.h"
#include "SimWorld.h"

#include <map>
#include <string>
#include <vector>

enum
{
	TEST_MAX_EDICTS = 256,
};

// The test binding's entity: everything the player record reads lives here.
struct edict_t
{
	int iIndex;              // entity index; players are 1..max clients
	char szClass[SIM_CLASS_SIZE];
	int iBox;                // its box in the world, SIM_NO_BOX when none
	float vecOrigin[3];
	float vecVelocity[3];
	float vecMins[3];
	float vecMaxs[3];
	float vecViewOfs[3];
	int iTeam;
	bool bSpectator;
	bool bAlive;
	bool bSolid;
	int iSpectated;          // slot this player watches
	int iPing;               // milliseconds
	int iUserId;
	char szName[64];
	char szAuthId[64];
	bool bFakeClient;        // made by the engine itself
};

struct TestQuery
{
	int iSlot;               // 0 for a query without a player (never sent)
	std::string strName;
	int iRequestId;
	int iFrame;
};

// A client as the tests describe it.
struct TestClient
{
	const char* pszName = "player";
	const char* pszAuthId = "STEAM_0:0:1";
	int iTeam = 1;
	float vecOrigin[3] = { 0, 0, 0 };
	int iPing = 0;
	bool bFake = false;      // a fake client: the engine made it itself
};

class CTestServer : public IServerPlugin
{
public:
	// Makes this server the current one, sizes g_CPlayerManager for
	// maxClients and clears every record. The core is not started.
	explicit CTestServer(int maxClients = 32);
	~CTestServer();

	// IServerPlugin
	VRL_SERVER_PLUGIN_OVERRIDES

	// The world: static boxes, and one monster box per connected player.
	int AddBox(const float* mins, const float* maxs, const char* className);
	int AddWall(float x0, float y0, float z0, float x1, float y1, float z1, const char* className = "worldspawn");

	// Players. Connect fills the slot's entity (standing box -16..16 x/y,
	// -36..36 z, eyes 17 above the origin, alive and solid) and puts it into
	// g_CPlayerManager; it does not tell any core.
	edict_t* Connect(int slot, const TestClient& client);
	void Disconnect(int slot);
	edict_t* GetEdict(int slot) { return &m_Edicts[slot]; }
	CPlayer* GetPlayer(int slot);
	void SetOrigin(int slot, float x, float y, float z);
	void SyncBox(int slot);   // moves the player's box to its origin

	// Runs a registered server command with these words (word 0 = name).
	// Returns false when no such command is registered.
	bool RunCommand(const std::vector<std::string>& words);
	// Sets the words that GetArgc/GetArgv/GetArgs describe (client commands).
	void SetArgs(const std::vector<std::string>& words);

	void AdvanceTime(float seconds) { m_flTime += seconds; }

	// What the core did, in order.
	std::vector<std::string> m_Console;    // server console lines, line end included
	std::vector<std::string> m_Log;
	std::vector<std::string> m_Chat;       // chat lines to all
	std::vector<std::string> m_Commands;   // server command lines (kicks), line end included
	std::vector<TestQuery> m_Queries;
	std::vector<std::string> m_RegisteredOrder;
	std::map<std::string, void (*)()> m_Registered;
	std::map<std::string, std::string> m_Cvars;
	std::map<int, std::vector<std::string>> m_ClientConsole; // per slot, line end included
	std::vector<std::string> m_SetCvarCalls;                 // "name value"

	float m_flTime;
	int m_iFrame;              // bumped by the caller per simulated frame
	int m_iMaxClients;
	CSimWorld m_World;
	edict_t m_Edicts[TEST_MAX_EDICTS]; // 0 worldspawn, 1..max players, then boxes

	static CTestServer* s_pCurrent;

private:
	std::vector<std::string> m_Args;
	std::string m_strArgs;
	int m_iNextEntity;
};

#endif
