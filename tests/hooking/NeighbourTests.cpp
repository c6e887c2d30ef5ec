// Our hook managers and a neighbour plugin's (the real host header's macros,
// NeighbourPlugin.cpp) on the same method of the same object, under our host
// and under the real SourceHook, added in both orders.

#include "GameThing.h"
#include "SourceHookPlugin.h"
#include "TestHosts.h"

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <tuple>

#ifndef VRL_NEIGHBOUR_LIB
TEST(NeighbourTest, NeedsTheNeighbourPlugin)
{
	GTEST_SKIP() << "the neighbour plugin is not built: it needs the real SourceHook's public source "
					"(VRL_HOSTS_DIR/sourcehook-1.8) and a 32-bit Linux build";
}
#else
using namespace SourceHook;

namespace
{

typedef CHook<CGameThing, SLOT_PUTIN, void(int, const char*)> PutInHook;
typedef CHook<CGameThing, SLOT_SUM, int(int, int)> SumHook;

const Plugin OUR_PLUGIN = 1;
const Plugin NEIGHBOUR_PLUGIN = 7;

// The neighbour library's exports.
struct CNeighbour
{
	void (*m_pStart)(void*, int, void (*)(const char*));
	void (*m_pBehave)(int, int, int);
	int (*m_pAddPutIn)(void*, int);
	int (*m_pRemovePutIn)(void*, int);
	int (*m_pAddSum)(void*, int);
	int (*m_pRemoveSum)(void*, int);
};

const CNeighbour* Neighbour(std::string* why)
{
	static CNeighbour s_Lib;
	static void* s_pLib = OpenTestLibrary(VRL_NEIGHBOUR_LIB, why);
	if (!s_pLib)
	{
		*why = "the neighbour plugin did not load (" + *why + ")";
		return nullptr;
	}
	s_Lib.m_pStart = reinterpret_cast<void (*)(void*, int, void (*)(const char*))>(TestSymbol(s_pLib, "VrlNeighbourStart"));
	s_Lib.m_pBehave = reinterpret_cast<void (*)(int, int, int)>(TestSymbol(s_pLib, "VrlNeighbourBehave"));
	s_Lib.m_pAddPutIn = reinterpret_cast<int (*)(void*, int)>(TestSymbol(s_pLib, "VrlNeighbourAddPutIn"));
	s_Lib.m_pRemovePutIn = reinterpret_cast<int (*)(void*, int)>(TestSymbol(s_pLib, "VrlNeighbourRemovePutIn"));
	s_Lib.m_pAddSum = reinterpret_cast<int (*)(void*, int)>(TestSymbol(s_pLib, "VrlNeighbourAddSum"));
	s_Lib.m_pRemoveSum = reinterpret_cast<int (*)(void*, int)>(TestSymbol(s_pLib, "VrlNeighbourRemoveSum"));
	return &s_Lib;
}

void LogLine(const char* line)
{
	GameLog().push_back(line);
}

std::vector<std::string> Happened()
{
	std::vector<std::string> log;
	log.swap(GameLog());
	return log;
}

// What our handlers do; the tests set it.
ISourceHook* g_pSH;
META_RES g_OurRes;     // the pre handlers' result
META_RES g_OurPostRes; // the post handlers'
int g_iOurValue;

__attribute__((format(printf, 1, 2))) std::string Fmt(const char* format, ...)
{
	char text[128];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	return text;
}

int Me()
{
	return static_cast<CGameThing*>(g_pSH->GetIfacePtr())->m_iId;
}

void OurPrePutIn(int client, const char* name)
{
	LogLine(("our pre put " + std::to_string(client) + " " + name +
		Fmt(" prev %d@%d", g_pSH->GetPrevRes(), Me())).c_str());
	g_pSH->SetRes(g_OurRes);
}

void OurPostPutIn(int client, const char*)
{
	LogLine(Fmt("our post put %d prev %d status %d@%d", client, g_pSH->GetPrevRes(), g_pSH->GetStatus(), Me()).c_str());
	g_pSH->SetRes(g_OurPostRes);
}

int OurPreSum(int a, int b)
{
	LogLine(Fmt("our pre sum %d %d prev %d@%d", a, b, g_pSH->GetPrevRes(), Me()).c_str());
	g_pSH->SetRes(g_OurRes);
	return g_iOurValue;
}

int OurPostSum(int a, int b)
{
	LogLine(Fmt("our post sum %d %d orig %d@%d", a, b, *static_cast<const int*>(g_pSH->GetOrigRet()), Me()).c_str());
	g_pSH->SetRes(g_OurPostRes);
	return g_iOurValue;
}

class CNeighbourFixture : public ::testing::Test
{
protected:
	void Start(HostKind kind)
	{
		GameLog().clear();
		g_OurRes = MRES_IGNORED;
		g_OurPostRes = MRES_IGNORED;
		g_iOurValue = 0;
		std::string why;
		// Both were built with this test: each must open and serve.
		m_pNb = Neighbour(&why);
		if (!m_pNb)
			FAIL() << why;
		m_pHost = CTestHost::New(kind, &why);
		if (!m_pHost)
			FAIL() << why;
		g_pSH = m_pHost->Face();
		m_pNb->m_pStart(g_pSH, NEIGHBOUR_PLUGIN, &LogLine);
		m_pA = NewGameThing(1);
		m_pB = NewGameThing(2);
		memcpy(m_Original, *reinterpret_cast<void***>(m_pA), sizeof(m_Original));
	}

	void TearDown() override
	{
		delete m_pHost;
		delete m_pA;
		delete m_pB;
	}

	bool VtableAsBefore() const { return memcmp(m_Original, *reinterpret_cast<void***>(m_pA), sizeof(m_Original)) == 0; }

	const CNeighbour* m_pNb = nullptr;
	CTestHost* m_pHost = nullptr;
	CGameThing* m_pA = nullptr;
	CGameThing* m_pB = nullptr;
	void* m_Original[GAMETHING_SLOTS];
};

// (host, whether our plugin adds its hooks first)
class NeighbourTest : public CNeighbourFixture, public ::testing::WithParamInterface<std::tuple<HostKind, bool>>
{
protected:
	void SetUp() override { Start(std::get<0>(GetParam())); }
	bool OursFirst() const { return std::get<1>(GetParam()); }

	void AddOurPutIn()
	{
		ASSERT_NE(PutInHook::Add(g_pSH, OUR_PLUGIN, m_pA, &OurPrePutIn), 0);
		ASSERT_NE(PutInHook::Add(g_pSH, OUR_PLUGIN, m_pA, &OurPostPutIn, true), 0);
	}
	void AddNeighbourPutIn()
	{
		ASSERT_NE(m_pNb->m_pAddPutIn(m_pA, 0), 0);
		ASSERT_NE(m_pNb->m_pAddPutIn(m_pA, 1), 0);
	}
	void AddBothPutIn()
	{
		if (OursFirst())
		{
			AddOurPutIn();
			AddNeighbourPutIn();
		}
		else
		{
			AddNeighbourPutIn();
			AddOurPutIn();
		}
	}
};

INSTANTIATE_TEST_SUITE_P(HostsAndOrders, NeighbourTest,
	::testing::Combine(::testing::Values(HOST_OURS, HOST_REAL), ::testing::Bool()),
	[](const ::testing::TestParamInfo<std::tuple<HostKind, bool>>& param) {
		return std::string(HostName(std::get<0>(param.param))) + (std::get<1>(param.param) ? "_OursFirst" : "_NeighbourFirst");
	});

// What one plugin's handlers log, as put-in-server is called with (3, "bob")
// on object 1.
std::string PreLine(bool ours, int prev)
{
	return ours ? Fmt("our pre put 3 bob prev %d@%d", prev, 1) : Fmt("nb pre put 3 bob prev %d@%d", prev, 1);
}

std::string PostLine(bool ours, int prev, int status)
{
	return ours ? Fmt("our post put 3 prev %d status %d@%d", prev, status, 1)
				: Fmt("nb post put 3 bob prev %d status %d@%d", prev, status, 1);
}

TEST_P(NeighbourTest, BothPluginsHandlersRunWithTheirResultsAndTheOriginalUnlessOneSupersedes)
{
	AddBothPutIn();
	if (HasFatalFailure())
		return;
	struct Case
	{
		META_RES ours;
		META_RES neighbour;
	};
	const Case cases[] = {
		{MRES_IGNORED, MRES_IGNORED},
		{MRES_HANDLED, MRES_HANDLED},
		{MRES_SUPERCEDE, MRES_IGNORED},
		{MRES_IGNORED, MRES_SUPERCEDE},
		{MRES_OVERRIDE, MRES_HANDLED},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.ours) + "/" + std::to_string(c.neighbour));
		g_OurRes = g_OurPostRes = c.ours;
		m_pNb->m_pBehave(c.neighbour, 0, 0);
		m_pA->PutInServer(3, "bob");
		// Each phase starts with the previous result ignored; the status is
		// the strongest result so far.
		bool first = OursFirst();
		META_RES firstRes = first ? c.ours : c.neighbour;
		int status = c.ours > c.neighbour ? c.ours : c.neighbour;
		std::vector<std::string> expected = {PreLine(first, 0), PreLine(!first, firstRes)};
		if (status != MRES_SUPERCEDE)
			expected.push_back("put 3 bob@1");
		expected.push_back(PostLine(first, 0, status));
		expected.push_back(PostLine(!first, firstRes, status));
		EXPECT_EQ(Happened(), expected);
	}
	// Another object of the class is not hooked by either.
	m_pB->PutInServer(4, "dan");
	EXPECT_EQ(Happened(), std::vector<std::string>({"put 4 dan@2"}));
}

TEST_P(NeighbourTest, EitherPluginGoingLeavesTheOtherWorking)
{
	struct Case
	{
		const char* name;
		bool unloadFirstAdded; // else the later plugin removes its own hooks
	};
	const Case cases[] = {{"the first to add is unloaded", true}, {"the later one removes its hooks", false}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		AddBothPutIn();
		if (HasFatalFailure())
			return;
		bool oursGoes = c.unloadFirstAdded == OursFirst();
		if (c.unloadFirstAdded)
			m_pHost->UnloadPlugin(oursGoes ? OUR_PLUGIN : NEIGHBOUR_PLUGIN);
		else if (oursGoes)
		{
			EXPECT_TRUE(PutInHook::Remove(g_pSH, OUR_PLUGIN, m_pA, &OurPrePutIn));
			EXPECT_TRUE(PutInHook::Remove(g_pSH, OUR_PLUGIN, m_pA, &OurPostPutIn, true));
		}
		else
		{
			EXPECT_EQ(m_pNb->m_pRemovePutIn(m_pA, 0), 1);
			EXPECT_EQ(m_pNb->m_pRemovePutIn(m_pA, 1), 1);
		}
		g_OurRes = g_OurPostRes = MRES_HANDLED;
		m_pNb->m_pBehave(MRES_HANDLED, 0, 0);
		m_pA->PutInServer(3, "bob");
		EXPECT_EQ(Happened(), std::vector<std::string>({PreLine(!oursGoes, 0), "put 3 bob@1", PostLine(!oursGoes, 0, 1)}));
		EXPECT_FALSE(VtableAsBefore());

		// The one left goes too: the vtable is as it was.
		if (oursGoes)
		{
			EXPECT_EQ(m_pNb->m_pRemovePutIn(m_pA, 0), 1);
			EXPECT_EQ(m_pNb->m_pRemovePutIn(m_pA, 1), 1);
		}
		else
		{
			EXPECT_TRUE(PutInHook::Remove(g_pSH, OUR_PLUGIN, m_pA, &OurPrePutIn));
			EXPECT_TRUE(PutInHook::Remove(g_pSH, OUR_PLUGIN, m_pA, &OurPostPutIn, true));
		}
		m_pA->PutInServer(3, "bob");
		EXPECT_EQ(Happened(), std::vector<std::string>({"put 3 bob@1"}));
		EXPECT_TRUE(VtableAsBefore());
	}
}

TEST_P(NeighbourTest, AValueFromEitherPluginIsWhatTheCallReturns)
{
	struct Case
	{
		const char* name;
		META_RES ours;
		int ourValue;
		META_RES neighbour;
		int neighbourValue;
		bool originalRuns;
		int returned;
		int origInPost; // what the post handlers see as the original's value
	};
	const Case cases[] = {
		{"nobody overrides", MRES_HANDLED, 70, MRES_IGNORED, 50, true, 5, 5},
		{"the neighbour overrides", MRES_IGNORED, 70, MRES_OVERRIDE, 50, true, 50, 5},
		{"ours overrides", MRES_OVERRIDE, 70, MRES_HANDLED, 50, true, 70, 5},
		{"ours supersedes", MRES_SUPERCEDE, 60, MRES_IGNORED, 50, false, 60, 60},
	};
	if (OursFirst())
	{
		ASSERT_NE(SumHook::Add(g_pSH, OUR_PLUGIN, m_pA, &OurPreSum), 0);
	}
	ASSERT_NE(m_pNb->m_pAddSum(m_pA, 1), 0);
	if (!OursFirst())
	{
		ASSERT_NE(SumHook::Add(g_pSH, OUR_PLUGIN, m_pA, &OurPreSum), 0);
	}
	ASSERT_NE(SumHook::Add(g_pSH, OUR_PLUGIN, m_pA, &OurPostSum, true), 0);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		g_OurRes = c.ours;
		g_iOurValue = c.ourValue;
		m_pNb->m_pBehave(c.neighbour, c.neighbourValue, 0);
		// The neighbour's result here is its post handler's, which comes
		// first in the post phase.
		EXPECT_EQ(m_pA->Sum(2, 3), c.returned);
		std::vector<std::string> expected = {Fmt("our pre sum %d %d prev %d@%d", 2, 3, 0, 1)};
		if (c.originalRuns)
			expected.push_back("sum@1");
		expected.push_back(Fmt("nb post sum %d %d orig %d@%d", 2, 3, c.origInPost, 1));
		expected.push_back(Fmt("our post sum %d %d orig %d@%d", 2, 3, c.origInPost, 1));
		EXPECT_EQ(Happened(), expected);
	}
}

// Only the real host calls a method again from a handler with new arguments
// (ours offers no recall): the loop of the outer call goes on in the inner
// one, which must return what the outer loop's context holds.
class RecallTest : public CNeighbourFixture
{
protected:
	void SetUp() override { Start(HOST_REAL); }
};

TEST_F(RecallTest, ARecallFromAPostHandlerReturnsTheOuterCallsValue)
{
	struct Case
	{
		const char* name;
		META_RES oursInPost;
		int returned;
	};
	const Case cases[] = {
		{"nobody overrides", MRES_IGNORED, 5},
		{"our later post handler overrides", MRES_OVERRIDE, 99},
	};
	// Our replacement runs the loop: our pre hook came first.
	ASSERT_NE(SumHook::Add(g_pSH, OUR_PLUGIN, m_pA, &OurPreSum), 0);
	ASSERT_NE(m_pNb->m_pAddSum(m_pA, 1), 0);
	ASSERT_NE(SumHook::Add(g_pSH, OUR_PLUGIN, m_pA, &OurPostSum, true), 0);
	m_pNb->m_pBehave(MRES_IGNORED, 0, 1);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		g_OurPostRes = c.oursInPost;
		g_iOurValue = 99;
		EXPECT_EQ(m_pA->Sum(2, 3), c.returned);
		// Our post handler runs once, inside the recall, with its arguments.
		EXPECT_EQ(Happened(), std::vector<std::string>({Fmt("our pre sum %d %d prev %d@%d", 2, 3, 0, 1), "sum@1",
								  Fmt("nb post sum %d %d orig %d@%d", 2, 3, 5, 1),
								  Fmt("our post sum %d %d orig %d@%d", 12, 13, 5, 1)}));
	}
}

} // namespace

#endif
