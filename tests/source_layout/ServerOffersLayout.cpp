// What a server offers a host beside the plugin's interfaces: the console
// and the game to their last slots, the file system's two tables, and
// tier0's and vstdlib's objects. A host built with the SDK calls these by
// slot; one slot off and it calls the wrong function.

#include "CommandLine.h"
#include "Convar.h"
#include "KeyValuesSystem.h"
#include "MemAlloc.h"
#include "VtableSlots.h"
#include "source_api.h"
#include "src_filesystem.h"

#include <gtest/gtest.h>

// The table starts at slot 14 because SourceLayout.cpp checks ICvar's slots 0 to 13. FindCommand
// and GetCommands each have a const and a plain overload in slots of their own, so a cast to the
// full signature has to pick the one meant.
TEST(ServerOffersLayout, ConsoleToItsLastSlot)
{
	const Slot slots[] = {
		{ "ICvar::FindCommand", SlotOf(static_cast<ConCommand* (ICvar::*)(const char*)>(&ICvar::FindCommand)), 14 },
		{ "ICvar::FindCommand const", SlotOf(static_cast<const ConCommand* (ICvar::*)(const char*) const>(&ICvar::FindCommand)), 15 },
		{ "ICvar::GetCommands", SlotOf(static_cast<ConCommandBase* (ICvar::*)()>(&ICvar::GetCommands)), 16 },
		{ "ICvar::GetCommands const", SlotOf(static_cast<const ConCommandBase* (ICvar::*)() const>(&ICvar::GetCommands)), 17 },
		SLOT(ICvar, InstallGlobalChangeCallback, 18),
		SLOT(ICvar, RemoveGlobalChangeCallback, 19),
		SLOT(ICvar, CallGlobalChangeCallbacks, 20),
		SLOT(ICvar, InstallConsoleDisplayFunc, 21),
		SLOT(ICvar, RemoveConsoleDisplayFunc, 22),
		SLOT(ICvar, ConsoleColorPrintf, 23),
		SLOT(ICvar, ConsolePrintf, 24),
		SLOT(ICvar, ConsoleDPrintf, 25),
		SLOT(ICvar, RevertFlaggedConVars, 26),
		SLOT(ICvar, InstallCVarQuery, 27),
	};
	ExpectSlots(slots);
}

// Slots 0 to 10 are checked in SourceLayout.cpp. Not each later slot has a row, but a row also
// fixes how many slots come before it: 12 and then 16 leave room for exactly three between them.
TEST(ServerOffersLayout, GameToItsLastSlot)
{
	const Slot slots[] = {
		SLOT(IServerGameDLL, GetGameDescription, 11),
		SLOT(IServerGameDLL, Slot_CreateNetworkStringTables, 12),
		SLOT(IServerGameDLL, Slot_SaveGlobalState, 16),
		SLOT(IServerGameDLL, Slot_Restore, 23),
		SLOT(IServerGameDLL, IsRestoring, 24),
		SLOT(IServerGameDLL, Slot_BuildAdjacentMapList, 26),
		SLOT(IServerGameDLL, GetUserMessageInfo, 27),
		SLOT(IServerGameDLL, Slot_GetStandardSendProxies, 28),
		SLOT(IServerGameDLL, Slot_Think, 30),
		SLOT(IServerGameDLL, Slot_PreSaveGameLoaded, 31),
		SLOT(IServerGameDLL, ShouldHideServer, 32),
		SLOT(IServerGameDLL, Slot_InvalidateMdlCache, 33),
		SLOT(IServerGameDLL, OnQueryCvarValueFinished, 34),
		SLOT(IVEngineServer, LogPrint, 72),
	};
	ExpectSlots(slots);
}

// KeyValues reads a file through the second base and casts back to the
// first for its buffer slots.
TEST(ServerOffersLayout, FileSystemTables)
{
	// The two classes are numbered apart, since each base with virtual functions brings its own
	// table: IBaseFileSystem counts from 0 again although IFileSystem derives from it.
	const Slot slots[] = {
		SLOT(IBaseFileSystem, Read, 0),
		SLOT(IBaseFileSystem, Open, 2),
		SLOT(IBaseFileSystem, Close, 3),
		SLOT(IBaseFileSystem, Seek, 4),
		{ "IBaseFileSystem::Size(handle)", SlotOf(static_cast<unsigned int (IBaseFileSystem::*)(FileHandle_t)>(&IBaseFileSystem::Size)), 6 },
		{ "IBaseFileSystem::Size(name)", SlotOf(static_cast<unsigned int (IBaseFileSystem::*)(const char*, const char*)>(&IBaseFileSystem::Size)), 7 },
		SLOT(IBaseFileSystem, FileExists, 10),
		SLOT(IBaseFileSystem, ReadFile, 14),
		SLOT(IBaseFileSystem, UnzipFile, 16),
		SLOT(IFileSystem, IsSteam, 5),
		SLOT(IFileSystem, Slot_AddSearchPath, 7),
		SLOT(IFileSystem, Slot_LoadModule, 25),
		SLOT(IFileSystem, Slot_OpenEx, 67),
		SLOT(IFileSystem, ReadEx, 68),
		SLOT(IFileSystem, GetOptimalIOConstraints, 82),
		SLOT(IFileSystem, AllocOptimalReadBuffer, 83),
		SLOT(IFileSystem, FreeOptimalReadBuffer, 84),
		SLOT(IFileSystem, Slot_InstallDirtyDiskReportFunc, 99),
	};
	ExpectSlots(slots);
	struct CBoth : IFileSystem
	{
	};
	// Raw storage is enough, as no object is needed: converting to a non-virtual base only adds a
	// fixed offset to the address and reads nothing from it.
	alignas(CBoth) unsigned char storage[sizeof(CBoth)];
	IFileSystem* whole = reinterpret_cast<IFileSystem*>(storage);
	// The second table pointer follows the first, which takes 4 bytes on 32-bit x86. The size of 8
	// below then says that the class is those two pointers and no data.
	EXPECT_EQ(reinterpret_cast<unsigned char*>(static_cast<IBaseFileSystem*>(whole)) - storage, 4);
	EXPECT_EQ(sizeof(IFileSystem), 8u);
}

// Alloc and Free exist in a plain form and in one that also takes a file name and a line, each in
// its own slot. Mixing them up would pass the wrong arguments, so the casts spell out the
// parameters.
TEST(ServerOffersLayout, Tier0AndVstdlibObjects)
{
	const Slot slots[] = {
		{ "IMemAlloc::Alloc", SlotOf(static_cast<void* (IMemAlloc::*)(size_t)>(&IMemAlloc::Alloc)), 0 },
		{ "IMemAlloc::Free", SlotOf(static_cast<void (IMemAlloc::*)(void*)>(&IMemAlloc::Free)), 2 },
		{ "IMemAlloc::Alloc(debug)", SlotOf(static_cast<void* (IMemAlloc::*)(size_t, const char*, int)>(&IMemAlloc::Alloc)), 4 },
		{ "IMemAlloc::Free(debug)", SlotOf(static_cast<void (IMemAlloc::*)(void*, const char*, int)>(&IMemAlloc::Free)), 6 },
		SLOT(IMemAlloc, GetSize, 8),
		SLOT(IMemAlloc, CrtSetDbgFlag, 16),
		SLOT(IMemAlloc, IsDebugHeap, 24),
		SLOT(IMemAlloc, MemoryAllocFailed, 32),
		{ "ICommandLine::CreateCmdLine", SlotOf(static_cast<void (ICommandLine::*)(const char*)>(&ICommandLine::CreateCmdLine)), 0 },
		{ "ICommandLine::ParmValue", SlotOf(static_cast<const char* (ICommandLine::*)(const char*, const char*) const>(&ICommandLine::ParmValue)), 6 },
		{ "ICommandLine::ParmValue(int)", SlotOf(static_cast<int (ICommandLine::*)(const char*, int) const>(&ICommandLine::ParmValue)), 7 },
		SLOT(ICommandLine, FindParm, 10),
		SLOT(ICommandLine, GetParm, 11),
		SLOT(IKeyValuesSystem, AllocKeyValuesMemory, 1),
		SLOT(IKeyValuesSystem, GetSymbolForString, 3),
		SLOT(IKeyValuesSystem, GetStringForSymbol, 4),
		SLOT(IKeyValuesSystem, RemoveKeyValuesFromMemoryLeakList, 6),
	};
	ExpectSlots(slots);
}

TEST(ServerOffersLayout, CommandLineParameters)
{
	ICommandLine* line = CommandLine_Tier0();
	line->CreateCmdLine("./srcds_linux -game cstrike +maxplayers 32 -nohltv");
	EXPECT_STREQ(line->ParmValue("-game", "hl2"), "cstrike");
	EXPECT_EQ(line->ParmValue("+maxplayers", 0), 32);
	// The last parameter has no value after it, so the default comes back. The std::string on the
	// right makes this a comparison of text, not of addresses.
	EXPECT_EQ(line->ParmValue("-nohltv", "x"), std::string("x"));
	EXPECT_EQ(line->ParmValue("-missing", static_cast<const char*>(nullptr)), nullptr);
	// The program's own name has index 0, and 0 is also the answer for a parameter that is not
	// there, as after RemoveParm below.
	EXPECT_EQ(line->FindParm("./srcds_linux"), 0);
	line->RemoveParm("-game");
	EXPECT_EQ(line->FindParm("-game"), 0);
	// Removing -game must leave the parameters behind it readable.
	EXPECT_EQ(line->ParmValue("+maxplayers", 0), 32);
}

TEST(ServerOffersLayout, KeyValueSymbolsIgnoreCase)
{
	IKeyValuesSystem* system = KeyValuesSystem();
	HKeySymbol file = system->GetSymbolForString("file");
	EXPECT_NE(file, INVALID_KEY_SYMBOL);
	EXPECT_EQ(system->GetSymbolForString("FILE"), file);
	// With false as second argument an unknown name is only looked up, not added, so it has no
	// symbol to return.
	EXPECT_EQ(system->GetSymbolForString("vorlin_never_made", false), INVALID_KEY_SYMBOL);
	// The text is still in lower case after the look-up by "FILE".
	EXPECT_STREQ(system->GetStringForSymbol(file), "file");
}
