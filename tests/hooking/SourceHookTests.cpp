// The hooking library: plugin-side hook managers through a host instance,
// against a stand-in game class. What the protocol lets a plugin see runs
// under our host and under the real SourceHook (HookTest); what only our
// host promises runs under ours (OurHookTest).

#include "CSourceHookImpl.h"
#include "GameThing.h"
#include "SourceHookPlugin.h"
#include "TestHosts.h"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace SourceHook;

namespace
{

struct COwnTag;
typedef CHook<CGameThing, SLOT_PUTIN, void(int, const char*)> PutInHook;
typedef CHook<CGameThing, SLOT_PUTIN, void(int, const char*), COwnTag> OwnPutInHook;
typedef CHook<CGameThing, SLOT_DISCONNECT, void(int)> DisconnectHook;
typedef CHook<CGameThing, SLOT_SUM, int(int, int)> SumHook;
typedef CHook<CGameThing, SLOT_SCALE, float(float)> ScaleHook;
typedef CHook<CGameThing, SLOT_COMMAND, void(const CArgs&)> CommandHook;

const Plugin PLUGIN = 1;
const Plugin OTHER_PLUGIN = 2;
const int NO_RESULT = -1;

// What the handlers talk to and do; the tests set them.
ISourceHook* g_pSH;
ISourceHook* g_pOwnSH;
int g_iSetRes;
int g_iRet;
float g_flRet;

void Log(const std::string& text)
{
	GameLog().push_back(text);
}

std::string At(ISourceHook* sh)
{
	return "@" + std::to_string(static_cast<CGameThing*>(sh->GetIfacePtr())->m_iId);
}

void SetResult(ISourceHook* sh)
{
	if (g_iSetRes != NO_RESULT)
		sh->SetRes(static_cast<META_RES>(g_iSetRes));
}

void PrePutIn(int client, const char* name)
{
	Log("pre put " + std::to_string(client) + " " + name + "@" + std::to_string(PutInHook::Object(g_pSH)->m_iId));
	SetResult(g_pSH);
}

void SupersedingPutIn(int, const char*)
{
	Log("stop put" + At(g_pSH));
	g_pSH->SetRes(MRES_SUPERCEDE);
}

void SilentPutIn(int, const char*)
{
	Log("silent put prev " + std::to_string(g_pSH->GetPrevRes()) + " status " + std::to_string(g_pSH->GetStatus()) +
		At(g_pSH));
}

void PostPutIn(int, const char*)
{
	Log("post put" + At(g_pSH));
}

void OwnPutIn(int, const char*)
{
	Log("own put" + At(g_pOwnSH));
	g_pOwnSH->SetRes(MRES_SUPERCEDE);
}

// Calls the game's own method directly and stands in for it, as the
// put-in-server handler does.
void PutInThrough(int client, const char* name)
{
	Log("through" + At(g_pSH));
	PutInHook::CallOriginal(g_pSH, PutInHook::Object(g_pSH), client, name);
	g_pSH->SetRes(MRES_SUPERCEDE);
}

int PreSum(int, int)
{
	Log("pre sum" + At(g_pSH));
	SetResult(g_pSH);
	return g_iRet;
}

float PreScale(float)
{
	Log("pre scale" + At(g_pSH));
	SetResult(g_pSH);
	return g_flRet;
}

void PreDisconnect(int)
{
	Log("pre disconnect" + At(g_pSH));
}

// Overwrites the argument text in place, as the chat scrub does.
void ScrubCommand(const CArgs& args)
{
	Log("scrub" + At(g_pSH));
	const_cast<CArgs&>(args).m_szLine[0] = '_';
}

// A handler that is a method of a plugin object.
struct CPluginObject
{
	void Disconnect(int client)
	{
		Log(m_pszName + std::string(" disconnect ") + std::to_string(client) + At(g_pSH));
	}
	const char* m_pszName;
};

typedef std::array<void*, GAMETHING_SLOTS> Vtable;

Vtable VtableOf(CGameThing* thing)
{
	Vtable v;
	memcpy(v.data(), *reinterpret_cast<void***>(thing), sizeof(v));
	return v;
}

void** SlotOf(CGameThing* thing, int slot)
{
	return *reinterpret_cast<void***>(thing) + slot;
}

std::vector<std::string> Calls(std::vector<std::string> expected)
{
	return expected;
}

// Takes what happened since the last look.
std::vector<std::string> Happened()
{
	std::vector<std::string> log;
	log.swap(GameLog());
	return log;
}

class CHookFixture : public ::testing::Test
{
protected:
	// Ends the test when the host cannot be had: a failure where it was
	// built, else a skip.
	void Start(HostKind kind)
	{
		GameLog().clear();
		g_pOwnSH = nullptr;
		g_iSetRes = NO_RESULT;
		g_iRet = 0;
		g_flRet = 0.0f;
		std::string why;
		m_pHost = CTestHost::New(kind, &why);
		if (!m_pHost && RealHostIsBuilt())
			FAIL() << why;
		if (!m_pHost)
			GTEST_SKIP() << why;
		m_pSH = g_pSH = m_pHost->Face();
		m_pA = NewGameThing(1);
		m_pB = NewGameThing(2);
		m_pC = NewGameThing(3);
		m_Original = VtableOf(m_pA);
		memcpy(m_ObjectBytes, static_cast<void*>(m_pA), sizeof(m_ObjectBytes));
	}

	void TearDown() override
	{
		delete m_pHost;
		delete m_pA;
		delete m_pB;
		delete m_pC;
	}

	void ExpectAsBefore()
	{
		EXPECT_EQ(VtableOf(m_pA), m_Original);
		EXPECT_EQ(memcmp(m_ObjectBytes, static_cast<void*>(m_pA), sizeof(m_ObjectBytes)), 0);
	}

	bool Real() const { return m_pHost->Kind() == HOST_REAL; }

	CTestHost* m_pHost = nullptr;
	ISourceHook* m_pSH = nullptr;
	CGameThing* m_pA = nullptr;
	CGameThing* m_pB = nullptr;
	CGameThing* m_pC = nullptr;
	Vtable m_Original;
	unsigned char m_ObjectBytes[sizeof(CGameThing)];
};

class HookTest : public CHookFixture, public ::testing::WithParamInterface<HostKind>
{
protected:
	void SetUp() override { Start(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Hosts, HookTest, ::testing::Values(HOST_OURS, HOST_REAL),
	[](const ::testing::TestParamInfo<HostKind>& param) { return std::string(HostName(param.param)); });

class OurHookTest : public CHookFixture
{
protected:
	void SetUp() override { Start(HOST_OURS); }
};

TEST_P(HookTest, ResultOfOnePreHandlerDecidesWhetherTheMethodRunsAndWhatItReturns)
{
	struct Case
	{
		const char* name;
		int setRes;
		bool originalRuns;
		bool handlersValue;
	};
	const Case cases[] = {
		{"sets nothing", NO_RESULT, true, false},
		{"ignored", MRES_IGNORED, true, false},
		{"handled", MRES_HANDLED, true, false},
		{"override", MRES_OVERRIDE, true, true},
		{"supersede", MRES_SUPERCEDE, false, true},
	};
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	ASSERT_NE(SumHook::Add(m_pSH, PLUGIN, m_pA, &PreSum), 0);
	ASSERT_NE(ScaleHook::Add(m_pSH, PLUGIN, m_pA, &PreScale), 0);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		g_iSetRes = c.setRes;
		g_iRet = 99;
		g_flRet = 7.5f;

		m_pA->PutInServer(3, "bob");
		std::vector<std::string> put = {"pre put 3 bob@1"};
		if (c.originalRuns)
			put.push_back("put 3 bob@1");
		EXPECT_EQ(Happened(), put);

		EXPECT_EQ(m_pA->Sum(2, 3), c.handlersValue ? 99 : 5);
		EXPECT_EQ(m_pA->Scale(1.5f), c.handlersValue ? 7.5f : 3.0f);
		std::vector<std::string> values = {"pre sum@1"};
		if (c.originalRuns)
			values.push_back("sum@1");
		values.push_back("pre scale@1");
		if (c.originalRuns)
			values.push_back("scale@1");
		EXPECT_EQ(Happened(), values);
	}
}

TEST_P(HookTest, HandlersRunInOrderAndTheStrongestResultWins)
{
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &SupersedingPutIn), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &SilentPutIn), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PostPutIn, true), 0);
	m_pA->PutInServer(1, "x");
	// The silent one sets nothing: its own result counts as ignored, the
	// call stays superseded, and the post handler still runs.
	EXPECT_EQ(Happened(), Calls({"stop put@1", "silent put prev 3 status 3@1", "post put@1"}));

	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &SupersedingPutIn));
	m_pA->PutInServer(1, "x");
	EXPECT_EQ(Happened(), Calls({"silent put prev 0 status 0@1", "put 1 x@1", "post put@1"}));
}

void RemovesThePost(int, const char*)
{
	Log("remover" + At(g_pSH));
	EXPECT_TRUE(PutInHook::Remove(g_pSH, PLUGIN, PutInHook::Object(g_pSH), &PostPutIn, true));
}

TEST_P(HookTest, PreAndPostHandlersAddedInTurnRunEachInTheirOrder)
{
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PostPutIn, true), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &SilentPutIn, true), 0);
	m_pA->PutInServer(1, "a");
	EXPECT_EQ(Happened(), Calls({"pre put 1 a@1", "put 1 a@1", "post put@1", "silent put prev 0 status 0@1"}));

	// A post handler removed by a pre handler does not run in that call.
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &RemovesThePost), 0);
	m_pA->PutInServer(2, "b");
	EXPECT_EQ(Happened(), Calls({"pre put 2 b@1", "remover@1", "put 2 b@1", "silent put prev 0 status 0@1"}));
}

TEST_P(HookTest, HooksOnObjectsOfOneClassAreIndependent)
{
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pB, &SupersedingPutIn), 0);
	m_pA->PutInServer(1, "a");
	m_pB->PutInServer(2, "b");
	m_pC->PutInServer(3, "c");
	EXPECT_EQ(Happened(), Calls({"pre put 1 a@1", "put 1 a@1", "stop put@2", "put 3 c@3"}));

	// The hook of one object is not the other's: removing by the wrong
	// object finds nothing.
	EXPECT_FALSE(PutInHook::Remove(m_pSH, PLUGIN, m_pB, &PrePutIn));
	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &PrePutIn));
	m_pA->PutInServer(1, "a");
	m_pB->PutInServer(2, "b");
	EXPECT_EQ(Happened(), Calls({"put 1 a@1", "stop put@2"}));
	EXPECT_NE(VtableOf(m_pA), m_Original);

	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pB, &SupersedingPutIn));
	ExpectAsBefore();
}

TEST_P(HookTest, IgnoredHooksLetADirectCallReachTheOriginalOnce)
{
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PutInThrough), 0);
	m_pA->PutInServer(4, "dan");
	EXPECT_EQ(Happened(), Calls({"through@1", "put 4 dan@1"}));

	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &PutInThrough));
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	ASSERT_NE(DisconnectHook::Add(m_pSH, PLUGIN, m_pA, &PreDisconnect), 0);
	void** slot = SlotOf(m_pA, SLOT_PUTIN);
	EXPECT_EQ(m_pSH->GetOrigVfnPtrEntry(slot), m_Original[SLOT_PUTIN]);

	// Ours: only the next call through that one slot skips the handlers.
	// The real host does not look at the slot: the next hooked call of any
	// slot skips them.
	m_pSH->SetIgnoreHooks(slot);
	m_pA->Disconnect(5);
	m_pA->PutInServer(5, "e");
	m_pA->PutInServer(6, "f");
	m_pSH->ResetIgnoreHooks(slot);
	if (Real())
		EXPECT_EQ(Happened(), Calls({"disconnect 5@1", "pre put 5 e@1", "put 5 e@1", "pre put 6 f@1", "put 6 f@1"}));
	else
		EXPECT_EQ(Happened(), Calls({"pre disconnect@1", "disconnect 5@1", "put 5 e@1", "pre put 6 f@1", "put 6 f@1"}));

	// Reset before the call: nothing is skipped.
	m_pSH->SetIgnoreHooks(slot);
	m_pSH->ResetIgnoreHooks(slot);
	m_pA->PutInServer(7, "g");
	EXPECT_EQ(Happened(), Calls({"pre put 7 g@1", "put 7 g@1"}));
}

TEST_P(HookTest, RemovalLeavesTheObjectExactlyAsBefore)
{
	CPluginObject plugin = {"plugin"};
	int putA = PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn);
	ASSERT_NE(putA, 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pB, &PrePutIn), 0);
	ASSERT_NE(SumHook::Add(m_pSH, PLUGIN, m_pA, &PreSum), 0);
	ASSERT_NE(DisconnectHook::Add(m_pSH, PLUGIN, m_pA, &plugin, &CPluginObject::Disconnect), 0);
	Vtable hooked = VtableOf(m_pA);
	for (int i = 0; i < GAMETHING_SLOTS; i++)
	{
		bool patched = i == SLOT_PUTIN || i == SLOT_SUM || i == SLOT_DISCONNECT;
		EXPECT_EQ(hooked[i] != m_Original[i], patched) << "slot " << i;
	}

	// Removals that match nothing change nothing.
	CPluginObject other = {"other"};
	EXPECT_FALSE(PutInHook::Remove(m_pSH, OTHER_PLUGIN, m_pA, &PrePutIn));
	EXPECT_FALSE(PutInHook::Remove(m_pSH, PLUGIN, m_pC, &PrePutIn));
	EXPECT_FALSE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &SupersedingPutIn));
	EXPECT_FALSE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &PrePutIn, true));
	EXPECT_FALSE(DisconnectHook::Remove(m_pSH, PLUGIN, m_pA, &other, &CPluginObject::Disconnect));
	EXPECT_FALSE(m_pSH->RemoveHookByID(putA + 100));
	EXPECT_EQ(VtableOf(m_pA), hooked);
	m_pA->Disconnect(9);
	EXPECT_EQ(Happened(), Calls({"plugin disconnect 9@1", "disconnect 9@1"}));

	EXPECT_TRUE(m_pSH->RemoveHookByID(putA));
	EXPECT_FALSE(m_pSH->RemoveHookByID(putA));
	EXPECT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pB, &PrePutIn));
	EXPECT_TRUE(SumHook::Remove(m_pSH, PLUGIN, m_pA, &PreSum));
	EXPECT_TRUE(DisconnectHook::Remove(m_pSH, PLUGIN, m_pA, &plugin, &CPluginObject::Disconnect));
	ExpectAsBefore();
	m_pA->PutInServer(1, "a");
	EXPECT_EQ(m_pA->Sum(1, 1), 2);
	EXPECT_EQ(Happened(), Calls({"put 1 a@1", "sum@1"}));
}

TEST_P(HookTest, APausedHookIsSkippedUntilItIsUnpaused)
{
	int pre = PutInHook::Add(m_pSH, PLUGIN, m_pA, &SupersedingPutIn);
	ASSERT_NE(pre, 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PostPutIn, true), 0);
	EXPECT_TRUE(m_pSH->PauseHookByID(pre));
	m_pA->PutInServer(1, "a");
	EXPECT_EQ(Happened(), Calls({"put 1 a@1", "post put@1"}));

	EXPECT_TRUE(m_pSH->UnpauseHookByID(pre));
	m_pA->PutInServer(2, "b");
	EXPECT_EQ(Happened(), Calls({"stop put@1", "post put@1"}));

	// Ids that name no hook, or a removed one, are refused.
	EXPECT_FALSE(m_pSH->PauseHookByID(pre + 100));
	EXPECT_FALSE(m_pSH->UnpauseHookByID(0));
	ASSERT_TRUE(m_pSH->RemoveHookByID(pre));
	EXPECT_FALSE(m_pSH->PauseHookByID(pre));
	EXPECT_FALSE(m_pSH->UnpauseHookByID(pre));
}

TEST_P(HookTest, UnloadingAPluginRemovesEveryHookItOwns)
{
	CPluginObject plugin = {"plugin"};
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	ASSERT_NE(SumHook::Add(m_pSH, PLUGIN, m_pB, &PreSum), 0);
	ASSERT_NE(DisconnectHook::Add(m_pSH, PLUGIN, m_pA, &plugin, &CPluginObject::Disconnect), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, OTHER_PLUGIN, m_pA, &PostPutIn, true), 0);

	m_pHost->UnloadPlugin(PLUGIN);
	m_pA->PutInServer(1, "a");
	m_pA->Disconnect(1);
	EXPECT_EQ(m_pB->Sum(1, 2), 3);
	EXPECT_EQ(Happened(), Calls({"put 1 a@1", "post put@1", "disconnect 1@1", "sum@2"}));
	Vtable left = VtableOf(m_pA);
	EXPECT_NE(left[SLOT_PUTIN], m_Original[SLOT_PUTIN]);
	EXPECT_EQ(left[SLOT_SUM], m_Original[SLOT_SUM]);
	EXPECT_EQ(left[SLOT_DISCONNECT], m_Original[SLOT_DISCONNECT]);

	m_pSH->RemoveHookManager(OTHER_PLUGIN, &PutInHook::Manager);
	m_pA->PutInServer(1, "a");
	EXPECT_EQ(Happened(), Calls({"put 1 a@1"}));
	ExpectAsBefore();
}

// Handlers that change the hooks of the call they run in.
int g_iSelfHook;
CGameThing* g_pTarget;

void AddsAndRemovesItself(int client, const char* name)
{
	Log("self" + At(g_pSH));
	PutInHook::Add(g_pSH, PLUGIN, g_pTarget, &PrePutIn);
	EXPECT_TRUE(g_pSH->RemoveHookByID(g_iSelfHook));
}

void RemovesTheNext(int, const char*)
{
	Log("remover" + At(g_pSH));
	EXPECT_TRUE(PutInHook::Remove(g_pSH, PLUGIN, g_pTarget, &PostPutIn));
}

TEST_P(HookTest, AHookAddedOrRemovedInsideAHandler)
{
	g_pTarget = m_pA;
	g_iSelfHook = PutInHook::Add(m_pSH, PLUGIN, m_pA, &AddsAndRemovesItself);
	ASSERT_NE(g_iSelfHook, 0);
	// Ours: the added hook waits for the next call; the removed one, whose
	// delegate is still running, goes when the call has returned. The real
	// host frees the removed hook at once and steps back to the list's
	// head, so the call goes on with the added hook.
	m_pA->PutInServer(1, "a");
	if (Real())
		EXPECT_EQ(Happened(), Calls({"self@1", "pre put 1 a@1", "put 1 a@1"}));
	else
		EXPECT_EQ(Happened(), Calls({"self@1", "put 1 a@1"}));
	m_pA->PutInServer(2, "b");
	EXPECT_EQ(Happened(), Calls({"pre put 2 b@1", "put 2 b@1"}));
	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &PrePutIn));
	ExpectAsBefore();

	// A hook removed before its turn does not run in that call.
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &RemovesTheNext), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PostPutIn), 0);
	m_pA->PutInServer(3, "c");
	EXPECT_EQ(Happened(), Calls({"remover@1", "put 3 c@1"}));

	// The last hook removed inside its own call: the vtable is back once
	// the call has returned.
	g_iSelfHook = PutInHook::Add(m_pSH, PLUGIN, m_pB, &AddsAndRemovesItself);
	g_pTarget = m_pC;
	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &RemovesTheNext));
	m_pB->PutInServer(4, "d");
	EXPECT_EQ(Happened(), Calls({"self@2", "put 4 d@2"}));
	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pC, &PrePutIn));
	ExpectAsBefore();
}

// Two pre handlers, the first of which adds a third pre hook on its object.
int g_iThirdHook;

void ThirdPutIn(int, const char*)
{
	Log("third" + At(g_pSH));
}

void SecondPutIn(int, const char*)
{
	Log("second" + At(g_pSH));
}

void AddsAThird(int, const char*)
{
	Log("first" + At(g_pSH));
	if (!g_iThirdHook)
		g_iThirdHook = PutInHook::Add(g_pSH, PLUGIN, PutInHook::Object(g_pSH), &ThirdPutIn);
}

TEST_P(HookTest, AHookAddedByAnEarlierHandlerOfTheCall)
{
	g_iThirdHook = 0;
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &AddsAThird), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &SecondPutIn), 0);
	m_pA->PutInServer(1, "a");
	ASSERT_NE(g_iThirdHook, 0);
	// Ours: the hook joins from the next call on. The real host appends it to
	// the list that the running call walks, and that call reaches it.
	if (Real())
		EXPECT_EQ(Happened(), Calls({"first@1", "second@1", "third@1", "put 1 a@1"}));
	else
		EXPECT_EQ(Happened(), Calls({"first@1", "second@1", "put 1 a@1"}));
	m_pA->PutInServer(2, "b");
	EXPECT_EQ(Happened(), Calls({"first@1", "second@1", "third@1", "put 2 b@1"}));
	m_pHost->UnloadPlugin(PLUGIN);
	ExpectAsBefore();
}

TEST_P(HookTest, AnObjectDestroyedWhileHooked)
{
	CGameThing* doomed = NewGameThing(4);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, doomed, &PrePutIn), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	delete doomed;
	// The other objects' hooks go on; the dead object's hook is removed by
	// its old address without the object being read.
	m_pA->PutInServer(1, "a");
	EXPECT_EQ(Happened(), Calls({"pre put 1 a@1", "put 1 a@1"}));
	EXPECT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, doomed, &PrePutIn));
	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &PrePutIn));
	ExpectAsBefore();

	// Left in place, the hook holds on to the address: a new object built
	// there is hooked too, until the hook is removed.
	alignas(CGameThing) unsigned char storage[sizeof(CGameThing)];
	CGameThing* first = BuildGameThing(storage, 5);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, first, &PrePutIn), 0);
	first->~CGameThing();
	CGameThing* second = BuildGameThing(storage, 6);
	second->PutInServer(2, "b");
	EXPECT_EQ(Happened(), Calls({"pre put 2 b@6", "put 2 b@6"}));
	m_pHost->UnloadPlugin(PLUGIN);
	second->PutInServer(3, "c");
	EXPECT_EQ(Happened(), Calls({"put 3 c@6"}));
	second->~CGameThing();
	ExpectAsBefore();
}

TEST_P(HookTest, AReferenceArgumentIsTheCallersOwn)
{
	ASSERT_NE(CommandHook::Add(m_pSH, PLUGIN, m_pA, &ScrubCommand), 0);
	CArgs args = {2, "say hi"};
	m_pA->Command(args);
	EXPECT_EQ(Happened(), Calls({"scrub@1", "command _ay hi@1"}));
	EXPECT_STREQ(args.m_szLine, "_ay hi");
}

// Our instance with other version numbers, as an older or newer host.
class CVersionedHost : public CSourceHookImpl
{
public:
	CVersionedHost(int iface, int impl) : m_iIface(iface), m_iImpl(impl) {}
	int GetIfaceVersion() override { return m_iIface; }
	int GetImplVersion() override { return m_iImpl; }
	int m_iIface;
	int m_iImpl;
};

TEST_F(OurHookTest, AHostOfAnotherInterfaceOrOlderImplementationGetsNoHook)
{
	struct Case
	{
		int iface;
		int impl;
		bool hooked;
	};
	const Case cases[] = {{5, 5, true}, {5, 6, true}, {5, 4, false}, {4, 5, false}, {6, 5, false}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.iface) + "/" + std::to_string(c.impl));
		CVersionedHost host(c.iface, c.impl);
		g_pSH = &host;
		int id = PutInHook::Add(&host, PLUGIN, m_pA, &PrePutIn);
		EXPECT_EQ(id != 0, c.hooked);
		EXPECT_EQ(VtableOf(m_pA) != m_Original, c.hooked);
		host.UnloadPlugin(PLUGIN);
		ExpectAsBefore();
	}
}

int RefusingManager(bool, IHookManagerInfo*)
{
	return 1;
}

TEST_F(OurHookTest, TheHostRefusesWhatItCannotHook)
{
	CFuncDelegate<void, int, const char*> delegate(&PrePutIn);
	EXPECT_EQ(m_pSH->AddHook(PLUGIN, Hook_VP, m_pA, 0, &PutInHook::Manager, &delegate, false), 0);
	EXPECT_EQ(m_pSH->AddHook(PLUGIN, Hook_Normal, nullptr, 0, &PutInHook::Manager, &delegate, false), 0);
	EXPECT_EQ(m_pSH->AddHook(PLUGIN, Hook_Normal, m_pA, 0, &RefusingManager, &delegate, false), 0);
	EXPECT_EQ(m_pSH->AddHook(PLUGIN, Hook_Normal, m_pA, 0, &PutInHook::Manager, nullptr, false), 0);
	ExpectAsBefore();
}

// A manager that notes how the host asks it and describes the put-in-server
// method as PutInHook's manager does.
std::vector<std::string> g_ManagerCalls;
CHookManagerInfo g_PutInInfo;
bool g_bRefuseStore;

int RecordingManager(bool store, IHookManagerInfo* hi)
{
	g_ManagerCalls.push_back(std::string(store ? "store" : "probe") + (hi ? "" : " null"));
	if (hi)
		hi->SetInfo(g_PutInInfo.m_iVersion, g_PutInInfo.m_iVtblOffs, g_PutInInfo.m_iVtblIdx, g_PutInInfo.m_pProto,
			g_PutInInfo.m_pHookFuncVfnptr);
	return store && hi && g_bRefuseStore ? 1 : 0;
}

TEST_F(OurHookTest, TheHostAsksAManagerToDescribeToStoreAndToLetGo)
{
	// PutInHook's manager bound to this instance and let go again, so that
	// its replacement runs the hook loop here.
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &PrePutIn));
	ASSERT_EQ(PutInHook::Manager(false, &g_PutInInfo), 0);
	g_ManagerCalls.clear();

	typedef CFuncDelegate<void, int, const char*> Delegate;
	int first = m_pSH->AddHook(PLUGIN, Hook_Normal, m_pA, 0, &RecordingManager, VrlCallocNew<Delegate>(&PrePutIn), false);
	ASSERT_NE(first, 0);
	EXPECT_EQ(g_ManagerCalls, Calls({"probe", "store"}));
	int second = m_pSH->AddHook(PLUGIN, Hook_Normal, m_pB, 0, &RecordingManager, VrlCallocNew<Delegate>(&PrePutIn), false);
	ASSERT_NE(second, 0);
	// A stored manager is only asked to describe itself again.
	EXPECT_EQ(g_ManagerCalls, Calls({"probe", "store", "probe"}));
	m_pA->PutInServer(1, "a");
	EXPECT_EQ(Happened(), Calls({"pre put 1 a@1", "put 1 a@1"}));

	// It is let go once, when its last hook has gone.
	EXPECT_TRUE(m_pSH->RemoveHookByID(first));
	EXPECT_EQ(g_ManagerCalls, Calls({"probe", "store", "probe"}));
	EXPECT_TRUE(m_pSH->RemoveHookByID(second));
	EXPECT_EQ(g_ManagerCalls, Calls({"probe", "store", "probe", "store null"}));
	ExpectAsBefore();
}

// A page that cannot be made writable: a shared mapping of a file opened
// read-only.
void* ReadOnlyPage()
{
	char path[] = "/tmp/vrl_hooking_XXXXXX";
	int fd = mkstemp(path);
	if (fd < 0)
		return nullptr;
	bool ok = ftruncate(fd, 4096) == 0;
	close(fd);
	fd = open(path, O_RDONLY);
	unlink(path);
	if (!ok || fd < 0)
		return nullptr;
	void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
	close(fd);
	return page == MAP_FAILED ? nullptr : page;
}

// Describes the put-in-server slot with a first parameter of 8 bytes.
int WiderManager(bool, IHookManagerInfo* hi)
{
	static const PassInfo s_Params[] = {{1, 0, 0}, {8, 0, 0}, {4, 0, 0}};
	static const PassInfo::V2Info s_Extra[3] = {};
	static ProtoInfo s_Proto = {2, {0, 0, 0}, s_Params, 0, {}, s_Extra};
	if (hi)
		hi->SetInfo(SH_HOOKMAN_VERSION, 0, SLOT_PUTIN, &s_Proto, g_PutInInfo.m_pHookFuncVfnptr);
	return 0;
}

TEST_F(OurHookTest, TheHostReadsADescriptionOfEitherVersionAndRefusesOneItCannotRead)
{
	// PutInHook's own description (the second version, with its extra
	// arrays), bound to this instance and let go, as the base of the cases.
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &PrePutIn));
	CHookManagerInfo own;
	ASSERT_EQ(PutInHook::Manager(false, &own), 0);
	const ProtoInfo base = *own.m_pProto;
	const PassInfo firstVersion[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}};
	const PassInfo unknownVersion[] = {{2, 0, 0}, {4, 0, 0}, {4, 0, 0}};
	static void* s_pNoReplacement = nullptr;
	struct Case
	{
		const char* name;
		ProtoInfo proto;
		bool protoGiven;
		void* location;
		bool hooked;
	};
	ProtoInfo noExtra = base;
	noExtra.paramsPassInfo2 = nullptr;
	ProtoInfo first = noExtra;
	first.paramsPassInfo = firstVersion;
	first.convention = ProtoInfo::CallConv_Unknown;
	ProtoInfo unknown = base;
	unknown.paramsPassInfo = unknownVersion;
	const Case cases[] = {
		{"second version with its extra arrays", base, true, own.m_pHookFuncVfnptr, true},
		{"first version, no extra arrays, no flags", first, true, own.m_pHookFuncVfnptr, true},
		{"second version without its extra array", noExtra, true, own.m_pHookFuncVfnptr, false},
		{"a version not known", unknown, true, own.m_pHookFuncVfnptr, false},
		{"no description", base, false, own.m_pHookFuncVfnptr, false},
		{"a location that holds no replacement", base, true, &s_pNoReplacement, false},
		{"no location", base, true, nullptr, false},
	};
	typedef CFuncDelegate<void, int, const char*> Delegate;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ProtoInfo proto = c.proto;
		g_PutInInfo = CHookManagerInfo();
		g_PutInInfo.SetInfo(SH_HOOKMAN_VERSION, 0, SLOT_PUTIN, c.protoGiven ? &proto : nullptr, c.location);
		g_bRefuseStore = false;
		Delegate* delegate = VrlCallocNew<Delegate>(&PrePutIn);
		int id = m_pSH->AddHook(PLUGIN, Hook_Normal, m_pA, 0, &RecordingManager, delegate, false);
		EXPECT_EQ(id != 0, c.hooked);
		if (!id)
		{
			delegate->DeleteThis();
			continue;
		}
		m_pA->PutInServer(1, "a");
		EXPECT_EQ(Happened(), Calls({"pre put 1 a@1", "put 1 a@1"}));
		// A manager that describes another shape of method is refused on
		// that slot.
		Delegate probe(&PrePutIn);
		EXPECT_EQ(m_pSH->AddHook(OTHER_PLUGIN, Hook_Normal, m_pA, 0, &WiderManager, &probe, false), 0);
		EXPECT_TRUE(m_pSH->RemoveHookByID(id));
		ExpectAsBefore();
	}
}

TEST_F(OurHookTest, AHookThatCannotBeStoredOrPatchedLeavesNothingBehind)
{
	// PutInHook's description with another function named as the
	// replacement: nothing calls the slot while it is patched.
	static void* s_pNotCalled = reinterpret_cast<void*>(&RefusingManager);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	ASSERT_TRUE(PutInHook::Remove(m_pSH, PLUGIN, m_pA, &PrePutIn));
	ASSERT_EQ(PutInHook::Manager(false, &g_PutInInfo), 0);
	g_PutInInfo.m_pHookFuncVfnptr = &s_pNotCalled;
	void* page = ReadOnlyPage();
	ASSERT_NE(page, nullptr);
	void* unwritable[1] = {page}; // an object whose vtable is that page

	struct Case
	{
		const char* name;
		bool refuseStore;
		void* object;
		std::vector<std::string> calls;
	};
	const Case cases[] = {
		{"store refused", true, m_pA, {"probe", "store"}},
		{"slot cannot be written", false, unwritable, {"probe", "store", "store null"}},
	};
	typedef CFuncDelegate<void, int, const char*> Delegate;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		g_ManagerCalls.clear();
		g_bRefuseStore = c.refuseStore;
		Delegate* delegate = VrlCallocNew<Delegate>(&PrePutIn);
		EXPECT_EQ(m_pSH->AddHook(PLUGIN, Hook_Normal, c.object, 0, &RecordingManager, delegate, false), 0);
		EXPECT_EQ(g_ManagerCalls, c.calls);
		delegate->DeleteThis();
		ExpectAsBefore();
		EXPECT_EQ(static_cast<void**>(page)[SLOT_PUTIN], nullptr);
	}

	// The manager was not kept: the next hook through it is stored afresh.
	g_ManagerCalls.clear();
	g_bRefuseStore = false;
	int id = m_pSH->AddHook(PLUGIN, Hook_Normal, m_pB, 0, &RecordingManager, VrlCallocNew<Delegate>(&PrePutIn), false);
	ASSERT_NE(id, 0);
	EXPECT_TRUE(m_pSH->RemoveHookByID(id));
	EXPECT_EQ(g_ManagerCalls, Calls({"probe", "store", "store null"}));
	ExpectAsBefore();
	munmap(page, 4096);
}

TEST_F(OurHookTest, TheManagerDescribesItsMethod)
{
	// A manager answers once it serves an instance.
	ASSERT_NE(SumHook::Add(m_pSH, PLUGIN, m_pA, &PreSum), 0);
	ASSERT_NE(CommandHook::Add(m_pSH, PLUGIN, m_pA, &ScrubCommand), 0);
	ASSERT_NE(ScaleHook::Add(m_pSH, PLUGIN, m_pA, &PreScale), 0);
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	struct Case
	{
		HookManagerPubFunc manager;
		int slot;
		int params;
		PassInfo ret;
		PassInfo first;
	};
	const Case cases[] = {
		{&SumHook::Manager, SLOT_SUM, 2, {4, PassInfo::PassType_Basic, PassInfo::PassFlag_ByVal},
			{4, PassInfo::PassType_Basic, PassInfo::PassFlag_ByVal}},
		{&CommandHook::Manager, SLOT_COMMAND, 1, {0, PassInfo::PassType_Unknown, 0},
			{sizeof(CArgs), PassInfo::PassType_Object, PassInfo::PassFlag_ByRef}},
		{&ScaleHook::Manager, SLOT_SCALE, 1, {4, PassInfo::PassType_Float, PassInfo::PassFlag_ByVal},
			{4, PassInfo::PassType_Float, PassInfo::PassFlag_ByVal}},
		{&PutInHook::Manager, SLOT_PUTIN, 2, {0, PassInfo::PassType_Unknown, 0},
			{4, PassInfo::PassType_Basic, PassInfo::PassFlag_ByVal}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.slot);
		CHookManagerInfo info;
		ASSERT_EQ(c.manager(false, &info), 0);
		ASSERT_TRUE(info.m_bSet);
		EXPECT_EQ(info.m_iVersion, SH_HOOKMAN_VERSION);
		EXPECT_EQ(info.m_iVtblOffs, 0);
		EXPECT_EQ(info.m_iVtblIdx, c.slot);
		// The manager names a location that holds its replacement, which is
		// what the slot holds now.
		ASSERT_NE(info.m_pHookFuncVfnptr, nullptr);
		EXPECT_NE(info.m_pHookFuncVfnptr, VtableOf(m_pA)[c.slot]);
		EXPECT_EQ(*static_cast<void**>(info.m_pHookFuncVfnptr), VtableOf(m_pA)[c.slot]);
		EXPECT_EQ(info.HookFunc(), VtableOf(m_pA)[c.slot]);
		const ProtoInfo* proto = info.m_pProto;
		ASSERT_NE(proto, nullptr);
		// The second version of the description, with its extra entries
		// (one for each parameter after the unused element 0) all zero.
		const PassInfo::V2Info zero = {};
		ASSERT_NE(proto->paramsPassInfo2, nullptr);
		for (int i = 0; i <= c.params; i++)
			EXPECT_EQ(memcmp(&proto->paramsPassInfo2[i], &zero, sizeof(zero)), 0) << "parameter " << i;
		EXPECT_EQ(memcmp(&proto->retPassInfo2, &zero, sizeof(zero)), 0);
		EXPECT_EQ(proto->numOfParams, c.params);
		EXPECT_EQ(proto->convention, ProtoInfo::CallConv_ThisCall);
		EXPECT_EQ(proto->paramsPassInfo[0].size, 1u);
		EXPECT_EQ(proto->retPassInfo.size, c.ret.size);
		EXPECT_EQ(proto->retPassInfo.type, c.ret.type);
		EXPECT_EQ(proto->retPassInfo.flags, c.ret.flags);
		EXPECT_EQ(proto->paramsPassInfo[1].size, c.first.size);
		EXPECT_EQ(proto->paramsPassInfo[1].type, c.first.type);
		EXPECT_EQ(proto->paramsPassInfo[1].flags, c.first.flags);
	}
}

TEST_F(OurHookTest, TwoInstancesInOneProcessKeepTheirOwnHooks)
{
	// The host's instance is m_pSH; the library's own is a second one.
	CSourceHookImpl own;
	g_pOwnSH = &own;
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	// One manager serves one instance at a time: the plugin side does not
	// offer it to a second one, and a host that is offered it anyway finds
	// its replacement already in the slot.
	EXPECT_EQ(PutInHook::Add(&own, PLUGIN, m_pC, &PrePutIn), 0);
	CFuncDelegate<void, int, const char*> delegate(&PrePutIn);
	EXPECT_EQ(own.AddHook(PLUGIN, Hook_Normal, m_pC, 0, &PutInHook::Manager, &delegate, false), 0);

	ASSERT_NE(OwnPutInHook::Add(&own, PLUGIN, m_pB, &OwnPutIn), 0);
	m_pA->PutInServer(1, "a");
	m_pB->PutInServer(2, "b");
	m_pC->PutInServer(3, "c");
	EXPECT_EQ(Happened(), Calls({"pre put 1 a@1", "put 1 a@1", "own put@2", "put 3 c@3"}));

	// Removed in the reverse order of their patches: exactly as before.
	own.UnloadPlugin(PLUGIN);
	m_pHost->UnloadPlugin(PLUGIN);
	ExpectAsBefore();

	// Removed in the order of their patches: calls go on reaching the
	// original, and the first instance takes its patch back at the next
	// call once the slot is its own again.
	ASSERT_NE(PutInHook::Add(m_pSH, PLUGIN, m_pA, &PrePutIn), 0);
	ASSERT_NE(OwnPutInHook::Add(&own, PLUGIN, m_pB, &OwnPutIn), 0);
	m_pHost->UnloadPlugin(PLUGIN);
	m_pA->PutInServer(1, "a");
	m_pB->PutInServer(2, "b");
	EXPECT_EQ(Happened(), Calls({"put 1 a@1", "own put@2"}));
	own.UnloadPlugin(PLUGIN);
	m_pA->PutInServer(1, "a");
	EXPECT_EQ(Happened(), Calls({"put 1 a@1"}));
	ExpectAsBefore();

	// Once let go by one instance, a manager serves the other.
	ASSERT_NE(PutInHook::Add(&own, PLUGIN, m_pC, &PrePutIn), 0);
	g_pSH = &own;
	m_pC->PutInServer(3, "c");
	EXPECT_EQ(Happened(), Calls({"pre put 3 c@3", "put 3 c@3"}));
}

TEST_F(OurHookTest, DestroyingAnInstanceRestoresEveryVtable)
{
	{
		CSourceHookImpl shortLived;
		g_pSH = &shortLived;
		ASSERT_NE(PutInHook::Add(&shortLived, PLUGIN, m_pA, &PrePutIn), 0);
		ASSERT_NE(SumHook::Add(&shortLived, PLUGIN, m_pB, &PreSum), 0);
	}
	ExpectAsBefore();
	m_pA->PutInServer(1, "a");
	EXPECT_EQ(Happened(), Calls({"put 1 a@1"}));
}

} // namespace
