// The entity export forwarder, driven through a library built like the shim
// (generated exports, the forwarder, a game library handle) against a
// stand-in game library. Each test loads both afresh, so every export starts
// unresolved.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "DynLib.h"
#include "LinkentTestProbe.h"
#include "linkent.h"

namespace {

const char* const k_rgpszStandInNames[] = {
#define STANDIN_ENTITY(name) #name,
#include "LinkentStandInNames.h"
#undef STANDIN_ENTITY
};

// What the shim and the stand-in did, in order: "lookup <name>" for a
// lookup in the stand-in, "lookup <name> in <lib>" for one anywhere else,
// "<name>(<pev>)" for a call that reached the stand-in.
std::vector<std::string> g_vecEvents;
void* g_pStandIn;

std::string PevText(entvars_t* pev)
{
	char sz[32];
	snprintf(sz, sizeof(sz), "%p", static_cast<void*>(pev));
	return sz;
}

std::string Call(const std::string& name, entvars_t* pev)
{
	return name + "(" + PevText(pev) + ")";
}

std::string Lookup(const std::string& name)
{
	return "lookup " + name;
}

void OnLookup(void* lib, const char* name)
{
	if (lib == g_pStandIn)
		g_vecEvents.push_back(Lookup(name));
	else
		g_vecEvents.push_back(Lookup(name) + " in " + (lib ? "another library" : "null"));
}

void RecordCall(const char* name, entvars_t* pev)
{
	g_vecEvents.push_back(Call(name, pev));
}

LinkentProbe g_probe = {OnLookup};

// Entity variables are only passed on, never read: any distinct address does.
entvars_t* Pev(uintptr_t i)
{
	return reinterpret_cast<entvars_t*>(0x10000 + 16 * i);
}

std::vector<std::string> ReadNames()
{
	std::vector<std::string> vecNames;
	std::ifstream in(LINKENT_TEST_NAMES);
	for (std::string line; std::getline(in, line);)
		vecNames.push_back(line);
	return vecNames;
}

class LinkentTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		g_vecEvents.clear();
		m_pShim = VrlDlOpen(LINKENT_TEST_SHIM);
		ASSERT_NE(m_pShim, nullptr) << LINKENT_TEST_SHIM;
		g_pStandIn = VrlDlOpen(LINKENT_TEST_STANDIN);
		ASSERT_NE(g_pStandIn, nullptr) << LINKENT_TEST_STANDIN;

		auto pfnAttach = reinterpret_cast<void (*)(LinkentCallRecorder)>(VrlDlSym(g_pStandIn, "StandInAttach"));
		ASSERT_NE(pfnAttach, nullptr);
		pfnAttach(RecordCall);
		m_pfnGive = reinterpret_cast<LinkentGiveFn>(VrlDlSym(m_pShim, "GiveFnptrsToDll"));
		ASSERT_NE(m_pfnGive, nullptr);
	}

	void TearDown() override
	{
		VrlDlClose(m_pShim);
		VrlDlClose(g_pStandIn);
		g_pStandIn = nullptr;
	}

	// What the shim's loader would do: keep the game library handle.
	void OpenGame(void* lib) { m_pfnGive(lib, &g_probe); }

	void Create(const std::string& name, entvars_t* pev)
	{
		auto pfn = reinterpret_cast<ENTITY_FN>(VrlDlSym(m_pShim, name.c_str()));
		ASSERT_NE(pfn, nullptr) << name << " is not exported by the shim";
		pfn(pev);
	}

	void* m_pShim = nullptr;
	LinkentGiveFn m_pfnGive = nullptr;
};

TEST_F(LinkentTest, FirstCallLooksUpOnceLaterCallsOnlyForward)
{
	OpenGame(g_pStandIn);
	Create("weapon_knife", Pev(1));
	Create("weapon_knife", Pev(2));
	Create("weapon_knife", Pev(1));
	EXPECT_EQ(g_vecEvents, (std::vector<std::string>{
		Lookup("weapon_knife"),
		Call("weapon_knife", Pev(1)),
		Call("weapon_knife", Pev(2)),
		Call("weapon_knife", Pev(1)),
	}));
}

TEST_F(LinkentTest, MissingNameIsLookedUpOnceAndNeverCalled)
{
	OpenGame(g_pStandIn);
	Create("weapon_Knife", Pev(1));
	Create("weapon_Knife", Pev(2));
	Create("monster_zombie", Pev(3));
	Create("weapon_Knife", Pev(4));
	EXPECT_EQ(g_vecEvents, (std::vector<std::string>{
		Lookup("weapon_Knife"),
		Lookup("monster_zombie"),
	}));
}

TEST_F(LinkentTest, CasePairsHaveSeparateState)
{
	// The stand-in exports one side of each pair; the other is asked first
	// so that a shared cache would either skip the lookup or keep "missing".
	struct Pair
	{
		const char* pszPresent;
		const char* pszAbsent;
	};
	const Pair rgPairs[] = {
		{"weapon_knife", "weapon_Knife"},
		{"TS_bomb", "ts_bomb"},
		{"ammo_Deagle", "ammo_deagle"},
		{"item_nvg", "item_NVG"},
	};
	OpenGame(g_pStandIn);
	std::vector<std::string> vecExpected;
	uintptr_t i = 0;
	for (const Pair& pair : rgPairs)
	{
		Create(pair.pszAbsent, Pev(++i));
		Create(pair.pszPresent, Pev(++i));
		Create(pair.pszAbsent, Pev(++i));
		Create(pair.pszPresent, Pev(++i));
		vecExpected.push_back(Lookup(pair.pszAbsent));
		vecExpected.push_back(Lookup(pair.pszPresent));
		vecExpected.push_back(Call(pair.pszPresent, Pev(i - 2)));
		vecExpected.push_back(Call(pair.pszPresent, Pev(i)));
	}
	EXPECT_EQ(g_vecEvents, vecExpected);
}

TEST_F(LinkentTest, FirstCallWithoutGameLibraryStaysMissing)
{
	OpenGame(nullptr);
	Create("player", Pev(1));
	EXPECT_TRUE(g_vecEvents.empty()) << "no lookup without a library, not even in the global scope";

	OpenGame(g_pStandIn);
	Create("player", Pev(2));
	Create("worldspawn", Pev(3));
	EXPECT_EQ(g_vecEvents, (std::vector<std::string>{
		Lookup("worldspawn"),
		Call("worldspawn", Pev(3)),
	}));
}

TEST_F(LinkentTest, ClassUnknownToTheListIsNotExported)
{
	ASSERT_NE(VrlDlSym(g_pStandIn, "weapon_notlisted"), nullptr);
	EXPECT_EQ(VrlDlSym(m_pShim, "weapon_notlisted"), nullptr);
}

TEST_F(LinkentTest, EveryListedNameForwardsUnderItsOwnName)
{
	// Every export in turn, twice: the first round must ask for exactly its
	// own name (own string, own cache) and call the stand-in where it has
	// the function; the second round must only forward. This covers the
	// names that are no entity classes, the leading and double underscores
	// and both sides of every case pair.
	const std::vector<std::string> vecNames = ReadNames();
	ASSERT_EQ(vecNames.size(), 3453u);
	const std::set<std::string> setStandIn(std::begin(k_rgpszStandInNames), std::end(k_rgpszStandInNames));

	OpenGame(g_pStandIn);
	std::vector<std::string> vecExpected;
	for (int iRound = 0; iRound < 2; iRound++)
	{
		for (size_t i = 0; i < vecNames.size(); i++)
		{
			Create(vecNames[i], Pev(i));
			if (iRound == 0)
				vecExpected.push_back(Lookup(vecNames[i]));
			if (setStandIn.count(vecNames[i]))
				vecExpected.push_back(Call(vecNames[i], Pev(i)));
		}
	}
	EXPECT_EQ(g_vecEvents, vecExpected);
	// Guards the coverage: every stand-in function but the unlisted one is
	// reached through the shim.
	size_t nCalls = 0;
	for (const std::string& event : g_vecEvents)
		nCalls += event.back() == ')';
	EXPECT_EQ(nCalls, 2 * (setStandIn.size() - 1));
}

TEST_F(LinkentTest, GiveFnptrsToDllIsOrdinalOne)
{
#ifdef _WIN32
	EXPECT_EQ(VrlDlSym(m_pShim, reinterpret_cast<const char*>(static_cast<uintptr_t>(1))),
		reinterpret_cast<void*>(m_pfnGive));
#else
	GTEST_SKIP() << "export ordinals exist on Windows only";
#endif
}

// The operating-system layer on its own.
TEST(DynLib, LookupIsExactAndNeedsALibrary)
{
	void* pLib = VrlDlOpen(LINKENT_TEST_STANDIN);
	ASSERT_NE(pLib, nullptr);
	EXPECT_NE(VrlDlSym(pLib, "weapon_knife"), nullptr);
	EXPECT_EQ(VrlDlSym(pLib, "weapon_Knife"), nullptr);
	EXPECT_EQ(VrlDlSym(pLib, "weapon_knif"), nullptr);
	EXPECT_EQ(VrlDlSym(nullptr, "weapon_knife"), nullptr);
	VrlDlClose(pLib);
	EXPECT_EQ(VrlDlOpen(LINKENT_TEST_STANDIN ".absent"), nullptr);
	VrlDlClose(nullptr);
}

} // namespace
