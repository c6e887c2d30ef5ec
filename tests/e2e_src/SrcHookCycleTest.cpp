// Metamod:Source loads and unloads by the console, many times over, with
// players coming and going: every vtable the plugin hooks is, slot for
// slot, as it was before the first load. Under whichever hooking host the
// Metamod:Source stand-in offers (ours, or the real one VRL_SOURCEHOOK_LIB
// names).

#include "SrcFixture.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

namespace
{

struct HookedTable
{
	const char* pszName;
	const void* pObject;
	int iSlots;
	std::vector<int> Hooked;   // the slots the plugin hooks
};

struct TableCopy
{
	const void* const* pTable;
	std::vector<const void*> Slots;
};

const void* const* TableOf(const void* object)
{
	return *static_cast<const void* const* const*>(object);
}

// The file that holds address, by its real path.
std::string FileOf(const void* address)
{
	Dl_info info;
	if (!dladdr(address, &info) || !info.dli_fname)
		return "";
	char path[PATH_MAX];
	return realpath(info.dli_fname, path) ? path : info.dli_fname;
}

class SrcHookCycleTest : public CSrcTest
{
protected:
	// The tables themselves outlive the objects they were read from.
	std::vector<HookedTable> Tables(int player)
	{
		return {
			{ "the game's ServerGameDLL", m_Sim.GameDLL(), 11, { 3, 4 } },
			{ "the game's ServerGameClients", m_Sim.GameClients(), 6, { 3, 4, 5 } },
			{ "the player entities", m_Sim.EntityOf(player), SRC_ENT_SLOT_EYEPOSITION + 1, { SRC_ENT_SLOT_SETTRANSMIT } },
			{ "the host's server-plugin object", m_Sim.HostVsp(), 18, { 17 } },
		};
	}

	static std::vector<TableCopy> Copy(const std::vector<HookedTable>& tables)
	{
		std::vector<TableCopy> copies;
		for (const HookedTable& table : tables)
		{
			const void* const* slots = TableOf(table.pObject);
			copies.push_back(TableCopy{ slots, std::vector<const void*>(slots, slots + table.iSlots) });
		}
		return copies;
	}

	int MetaLoad()
	{
		std::string out = Console(std::string("meta load ") + VRL_SRC_PLUGIN);
		size_t at = out.find("loaded with id ");
		EXPECT_NE(at, std::string::npos) << out;
		return at == std::string::npos ? 0 : atoi(out.c_str() + at + 15);
	}
};

// The hooking host the plugin is handed is the one the environment names.
TEST_F(SrcHookCycleTest, HostInUseIsTheNamedOne)
{
	LoadAndStart(Config(SRC_LOADER_MMS));
	void* host = m_Sim.MetamodApi()->MetaFactory("ISourceHook", nullptr, nullptr);
	ASSERT_NE(host, nullptr);
	const char* named = getenv("VRL_SOURCEHOOK_LIB");
	std::string file = FileOf(TableOf(host));
	if (named && named[0])
	{
		char path[PATH_MAX];
		ASSERT_NE(realpath(named, path), nullptr) << named;
		EXPECT_EQ(file, path);
	}
	else
	{
		EXPECT_EQ(file, FileOf(reinterpret_cast<const void*>(&FileOf)));
	}
	int version = 0;
	int impl = 0;
	m_Sim.MetamodApi()->GetShVersions(version, impl);
	EXPECT_EQ(version, 5);
	EXPECT_EQ(impl, 5);
}

TEST_F(SrcHookCycleTest, FiftyMetaLoadsAndUnloadsRestoreEveryHookedSlot)
{
	SrcSimConfig config = Config(SRC_LOADER_NONE);
	config.bHostListening = true;
	LoadAndStart(config);
	std::vector<int> players = { Join("Alice", TEAM_T), Join("Bob", TEAM_CT) };
	m_Sim.RunFrames(2);
	const std::vector<HookedTable> tables = Tables(players[0]);
	const std::vector<TableCopy> before = Copy(tables);

	for (int cycle = 0; cycle < 50; cycle++)
	{
		SCOPED_TRACE(testing::Message() << "cycle " << cycle);
		int id = MetaLoad();
		ASSERT_NE(id, 0);
		m_Sim.RunFrame();
		// One joins while the plugin runs, one of the earliest leaves now and then.
		players.push_back(Join(("Player" + std::to_string(cycle)).c_str(), cycle % 2 ? TEAM_T : TEAM_CT));
		for (size_t leave = cycle % 3 == 0 ? 1 : 0; leave > 0 || players.size() > 5; leave = 0)
		{
			ASSERT_TRUE(m_Sim.DisconnectClient(players.front()));
			players.erase(players.begin());
		}
		m_Sim.RunFrames(3);
		for (size_t t = 0; t < tables.size(); t++)
			for (int slot : tables[t].Hooked)
				ASSERT_NE(before[t].pTable[slot], before[t].Slots[slot]) << tables[t].pszName << ", slot " << slot << " not hooked";
		// The plugin's own commands go with its library: their vtable is its.
		ConCommandBase* command = m_Sim.FindCommand("vorlin");
		ASSERT_NE(command, nullptr);
		ASSERT_NE(FileOf(TableOf(command)).find("vorlin_src.so"), std::string::npos);

		ASSERT_NE(Console("meta unload " + std::to_string(id)).find("unloaded"), std::string::npos);
		for (size_t t = 0; t < tables.size(); t++)
			for (int slot = 0; slot < tables[t].iSlots; slot++)
				ASSERT_EQ(before[t].pTable[slot], before[t].Slots[slot]) << tables[t].pszName << ", slot " << slot;
		// A player joins between the loads as well.
		if (cycle % 5 == 0)
			players.push_back(Join(("Between" + std::to_string(cycle)).c_str()));
		m_Sim.RunFrames(2);
		ASSERT_TRUE(m_Sim.Errors().empty()) << m_Sim.Errors()[0];
	}
}

} // namespace
