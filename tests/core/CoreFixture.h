#ifndef VRL_COREFIXTURE_H
#define VRL_COREFIXTURE_H

#include "CVorlin.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The names of the GoldSrc default table in the order the cvar check keeps
// them (byte order).
inline constexpr int kDefaultCount = 14;
inline constexpr const char* kSortedDefaults[kDefaultCount] = {
	"cl_lc", "cl_lw", "cl_movespeedkey", "cl_pitchspeed", "cl_pmanstats", "cl_showerror", "cl_showevents",
	"d_spriteskip", "gl_monolights", "gl_picmip", "lightgamma", "s_a3d", "s_show", "texgamma",
};

// A version reply: head, then "compiled " with the compiler's date and time
// forms ("Dec  4 2010", "19:04:38") and the line end.
bool IsVersionReply(const std::string& reply, const std::string& head);

// A fresh test server and a fresh dispatcher per test.
class CoreTest : public ::testing::Test
{
protected:
	CoreTest();
	~CoreTest() override;

	// Sizes the server for maxClients and runs the dispatcher's Init.
	void StartCore(int maxClients = 32);
	// Re-creates the server without starting the core (for module tests).
	void NewServer(int maxClients);

	CTestServer& Server() { return *m_pServer; }
	CVorlin& Core() { return *m_pCore; }

	// A client enters: the slot is filled and the dispatcher hears of it.
	CPlayer* Join(int slot, const TestClient& client = TestClient());
	// A client of team at (x, y, z) with latency ping enters slot.
	CPlayer* Add(int slot, int team, float x, float y, float z, int ping = 0);
	void SetVelocity(int slot, float x, float y, float z);
	// The dispatcher hears of the leave while the record is filled, then the slot is cleared.
	void Leave(int slot);
	// One server frame: the dispatcher's frame work, then the clock moves on.
	void Frame(float seconds = 0.01f);
	void Frames(int count, float seconds = 0.01f);
	bool Command(const std::vector<std::string>& words);
	bool ClientCommand(int slot, const std::vector<std::string>& words);

	std::unique_ptr<CTestServer> m_pServer;
	std::unique_ptr<CVorlin> m_pCore;
};

#endif
