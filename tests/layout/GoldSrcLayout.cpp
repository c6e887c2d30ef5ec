// The GoldSrc tables must put every entry at the engine's position; a slip
// shifts every later call. Checked at compile time, and once more as a table
// at run time so a failure names the entry.

#include "goldsrc_api.h"

#include <gtest/gtest.h>

#define GS_POS(table, member) (offsetof(table, member) / sizeof(void*))

static_assert(sizeof(enginefuncs_t) == GS_ENGINE_FUNCS_COUNT * sizeof(void*), "157 engine entries");
static_assert(sizeof(DLL_FUNCTIONS) == GS_DLL_FUNCS_COUNT * sizeof(void*), "50 game entries");
static_assert(sizeof(NEW_DLL_FUNCTIONS) == GS_NEWDLL_FUNCS_COUNT * sizeof(void*), "5 new game entries");
static_assert(GS_POS(enginefuncs_t, pfnQueryClientCvarValue2) == 156, "last engine entry");
static_assert(GS_POS(DLL_FUNCTIONS, pfnAddToFullPack) == 39, "pack entry");
static_assert(GS_POS(NEW_DLL_FUNCTIONS, pfnCvarValue2) == 4, "answer entry");
#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(enginefuncs_t) == 628, "engine table is 628 bytes on 32-bit x86");
static_assert(sizeof(DLL_FUNCTIONS) == 200, "game table is 200 bytes on 32-bit x86");
#endif

namespace
{
struct Position
{
	const char* pszName;
	size_t uOffset;
	size_t uExpected;
};

#define ENG(member, pos) { #member, offsetof(enginefuncs_t, member), pos }
#define DLL(member, pos) { #member, offsetof(DLL_FUNCTIONS, member), pos }
#define NEW(member, pos) { #member, offsetof(NEW_DLL_FUNCTIONS, member), pos }

const Position g_EnginePositions[] = {
	ENG(pfnTraceLine, 31), ENG(pfnServerCommand, 39),
	ENG(pfnMessageBegin, 46), ENG(pfnMessageEnd, 47), ENG(pfnWriteByte, 48), ENG(pfnWriteChar, 49),
	ENG(pfnWriteShort, 50), ENG(pfnWriteLong, 51), ENG(pfnWriteAngle, 52), ENG(pfnWriteCoord, 53),
	ENG(pfnWriteString, 54), ENG(pfnWriteEntity, 55),
	ENG(pfnCVarRegister, 56), ENG(pfnCVarGetString, 58), ENG(pfnAlertMessage, 61),
	ENG(pfnIndexOfEdict, 71), ENG(pfnClientPrintf, 80), ENG(pfnServerPrint, 81),
	ENG(pfnCmd_Args, 82), ENG(pfnCmd_Argv, 83), ENG(pfnCmd_Argc, 84),
	ENG(pfnGetGameDir, 99), ENG(pfnGetPlayerUserId, 113), ENG(pfnGetPlayerStats, 139),
	ENG(pfnAddServerCommand, 140), ENG(pfnGetPlayerAuthId, 143), ENG(pfnQueryClientCvarValue2, 156),
};

const Position g_GamePositions[] = {
	DLL(pfnClientDisconnect, 16), DLL(pfnClientPutInServer, 18), DLL(pfnClientCommand, 19),
	DLL(pfnClientUserInfoChanged, 20), DLL(pfnServerActivate, 21), DLL(pfnStartFrame, 25),
	DLL(pfnAddToFullPack, 39),
	NEW(pfnOnFreeEntPrivateData, 0), NEW(pfnGameShutdown, 1), NEW(pfnShouldCollide, 2),
	NEW(pfnCvarValue, 3), NEW(pfnCvarValue2, 4),
};

void ExpectPositions(const Position* table, size_t count)
{
	for (size_t i = 0; i < count; i++)
	{
		EXPECT_EQ(table[i].uOffset % sizeof(void*), 0u) << table[i].pszName;
		EXPECT_EQ(table[i].uOffset / sizeof(void*), table[i].uExpected) << table[i].pszName;
#if defined(__i386__) || defined(_M_IX86)
		EXPECT_EQ(table[i].uOffset, table[i].uExpected * 4) << table[i].pszName;
#endif
	}
}
} // namespace

TEST(GoldSrcLayout, EngineTablePositions)
{
	ExpectPositions(g_EnginePositions, sizeof(g_EnginePositions) / sizeof(g_EnginePositions[0]));
}

TEST(GoldSrcLayout, GameTablePositions)
{
	ExpectPositions(g_GamePositions, sizeof(g_GamePositions) / sizeof(g_GamePositions[0]));
}

TEST(GoldSrcLayout, Constants)
{
	EXPECT_EQ(GS_ENGINE_INTERFACE_VERSION, 138);
	EXPECT_EQ(GS_DLL_INTERFACE_VERSION, 140);
	EXPECT_EQ(GS_NEWDLL_INTERFACE_VERSION, 1);
	EXPECT_EQ(ignore_monsters, 1);
	EXPECT_EQ(at_logged, 5);
	EXPECT_EQ(print_console, 0);
	EXPECT_EQ(MSG_ALL, 2);
	EXPECT_EQ(FCVAR_SERVER | FCVAR_SPONLY, 68);
	EXPECT_EQ(FL_SPECTATOR, 1 << 26);
	EXPECT_EQ(SOLID_SLIDEBOX, 3);
	EXPECT_EQ(DEAD_DYING, 1);
	EXPECT_EQ(HUD_PRINTTALK, 3);
	EXPECT_EQ(GS_MSG_TEXT, 77);
	EXPECT_EQ(GS_MSG_SCREENFADE, 98);
#ifdef _WIN32
	EXPECT_EQ(GS_TEAM_OFFSET, 456);
#else
	EXPECT_EQ(GS_TEAM_OFFSET, 476);
#endif
}
