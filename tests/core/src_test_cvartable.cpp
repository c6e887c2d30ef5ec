/*
 * Checks the cvar table of the Source build through a running core with one client in slot 1. One
 * test reads the sorted rows directly; the other two feed answers through OnCvarValue and look at
 * the chat and server commands that result. Violates reconnects the client and empties both lists
 * before each answer, so no result leans on an earlier one.
 */
#include "CoreFixture.h"

#include "CCvarBlock.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// The Source table, as the cvar check keeps it after sorting.
class SrcCvarTableTest : public CoreTest
{
protected:
	void SetUp() override
	{
		StartCore();
		Join(1, TestClient{ "Neo" });
		Server().m_Chat.clear();
		Server().m_Commands.clear();
	}

	CCvarBlock& Block() { return Core().m_CvarBlock; }

	// True when the answer was announced or kicked. Each answer comes from
	// a fresh connection: a player is kicked once.
	bool Violates(const char* name, const char* text, bool ok = true)
	{
		Leave(1);
		Join(1, TestClient{ "Neo" });
		Server().m_Chat.clear();
		Server().m_Commands.clear();
		Core().OnCvarValue(Server().GetPlayer(1), name, (float)atof(text), text, ok);
		return !Server().m_Chat.empty() || !Server().m_Commands.empty();
	}
};

TEST_F(SrcCvarTableTest, FiftyFourRowsSortedByteWise)
{
	ASSERT_EQ(54, Block().m_iCount);
	const char* const head[] = { "0penscript", "Lua-Engine", "ManiAdminHacker", "ManiAdminTakeOver",
		"SmAdminTakeover", "bat_version" };
	for (int i = 0; i < 6; i++)
		EXPECT_STREQ(head[i], Block().m_Cvars[i].szName) << "position " << i;
	// The index is iMode + 1, so mode -1 is counted in modes[0] and mode 2 in modes[3]; 14 + 38 +
	// 1 + 1 gives the 54 rows.
	int modes[4] = { 0, 0, 0, 0 }; // -1, 0, 1, 2
	for (int i = 0; i < Block().m_iCount; i++)
	{
		const BlockedCvar& row = Block().m_Cvars[i];
		EXPECT_EQ(1, row.bBuiltIn) << row.szName;
		EXPECT_EQ((float)atof(row.szValue), row.flValue) << row.szName;
		if (i > 0)
		{
			// Strictly less, so a name entered twice fails here as well as a wrong order.
			EXPECT_LT(strcmp(Block().m_Cvars[i - 1].szName, row.szName), 0) << row.szName;
		}
		modes[row.iMode + 1]++;
	}
	EXPECT_EQ(14, modes[0]);
	EXPECT_EQ(38, modes[1]);
	EXPECT_EQ(1, modes[2]);
	EXPECT_EQ(1, modes[3]);
}

TEST_F(SrcCvarTableTest, ModesOfTheSourceRows)
{
	struct Case
	{
		const char* pszName;
		const char* pszText;
		bool bViolates;
	};
	// sensitivity passes at 100 and fails at 100.5: the limit itself is still accepted.
	const Case cases[] = {
		{ "sensitivity", "100", false },
		{ "sensitivity", "100.5", true },
		{ "mat_dxlevel", "90", false },
		{ "mat_dxlevel", "70", true },
		{ "sv_gravity", "800", false },
		{ "sv_gravity", "600", true },
		{ "r_DrawBeams", "0", true },
		// Names match only as written.
		{ "r_drawbeams", "0", false },
		{ "r_dispwalkable", "1", false },
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.bViolates, Violates(c.pszName, c.pszText)) << c.pszName << " " << c.pszText;
}

TEST_F(SrcCvarTableTest, ForbiddenVariableIsKickedWhateverTheAction)
{
	for (int action : { CVAR_ACTION_KICK, CVAR_ACTION_ANNOUNCE })
	{
		Block().m_iAction = action;
		EXPECT_TRUE(Violates("lua_open", "1")) << "action " << action;
		EXPECT_EQ(1u, Server().m_Commands.size()) << "action " << action;
		// With ok false the same name brings neither a chat line nor a command.
		EXPECT_FALSE(Violates("lua_open", "", false)) << "action " << action;
	}
}

} // namespace
