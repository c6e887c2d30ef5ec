// Windows: the table the game holds lies in the code of swds.dll, as a
// dedicated server's lies in its engine module's, and each entry reaches
// the simulator's function of its position with its arguments and result.

#include "GSimFixture.h"

#include <windows.h>

namespace
{
// The module's code as its header gives it: base of code and size of code.
bool CodeOf(const char* module, const char** start, const char** end)
{
	const char* base = reinterpret_cast<const char*>(GetModuleHandleA(module));
	if (!base)
		return false;
	const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
	const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
	if (dos->e_magic != IMAGE_DOS_SIGNATURE || nt->Signature != IMAGE_NT_SIGNATURE)
		return false;
	*start = base + nt->OptionalHeader.BaseOfCode;
	*end = *start + nt->OptionalHeader.SizeOfCode;
	return true;
}
} // namespace

TEST_F(CGSimTest, EveryEntryLiesInTheCodeOfSwds)
{
	const char* start = nullptr;
	const char* end = nullptr;
	ASSERT_TRUE(CodeOf("swds.dll", &start, &end));
	const enginefuncs_t* game = m_Sim.StandinEngineTable();
	ASSERT_NE(game, nullptr);
	const char* const* entries = reinterpret_cast<const char* const*>(game);
	for (int i = 0; i < GS_ENGINE_FUNCS_COUNT; i++)
		EXPECT_TRUE(entries[i] >= start && entries[i] < end) << "entry " << i;

	// A variable argument list, a float argument and result, the last entry.
	game->pfnAlertMessage(at_logged, "%s has %d\n", "alice", 42);
	EXPECT_TRUE(m_Sim.LogContains("alice has 42\n"));
	static cvar_t var = { "vrl_module_test", "0", 0, 0.0f, nullptr };
	game->pfnCVarRegister(&var);
	game->pfnCVarSetFloat("vrl_module_test", 0.25f);
	EXPECT_FLOAT_EQ(game->pfnCVarGetFloat("vrl_module_test"), 0.25f);
	int slot = m_Sim.ConnectClient("alice", "STEAM_0:1:7");
	ASSERT_GT(slot, 0);
	edict_t* alice = game->pfnPEntityOfEntIndex(slot);
	EXPECT_STREQ(game->pfnGetPlayerAuthId(alice), "STEAM_0:1:7");
	m_Sim.ClearRecords();
	game->pfnQueryClientCvarValue2(alice, "rate", 7);
	ASSERT_EQ(m_Sim.CvarQueries().size(), 1u);
	EXPECT_EQ(m_Sim.CvarQueries()[0].iSlot, slot);
	EXPECT_EQ(m_Sim.CvarQueries()[0].iRequestId, 7);
	EXPECT_EQ(m_Sim.CvarQueries()[0].strName, "rate");
}
