// Slot order and records of the hooking interface, as a Metamod:Source host
// has them.

#include "CSourceHookImpl.h"
#include "SourceHookPlugin.h"
#include "VtableSlots.h"

#include <gtest/gtest.h>

#include <stddef.h>
#include <type_traits>

using namespace SourceHook;

namespace
{

// A virtual call across a binary boundary is made by table index, so the position of each method
// is part of the interface, not just its name. The expected numbers run from 0 to 20 without a
// gap: a virtual method inserted before SetRes, for example, would move SetRes from 7 to 8 and
// shift everything after it as well.
TEST(HookingLayout, ISourceHookSlots)
{
	const Slot slots[] = {
		{"GetIfaceVersion", SlotOf(&ISourceHook::GetIfaceVersion), 0},
		{"GetImplVersion", SlotOf(&ISourceHook::GetImplVersion), 1},
		{"AddHook", SlotOf(&ISourceHook::AddHook), 2},
		{"RemoveHook", SlotOf(&ISourceHook::RemoveHook), 3},
		{"RemoveHookByID", SlotOf(&ISourceHook::RemoveHookByID), 4},
		{"PauseHookByID", SlotOf(&ISourceHook::PauseHookByID), 5},
		{"UnpauseHookByID", SlotOf(&ISourceHook::UnpauseHookByID), 6},
		{"SetRes", SlotOf(&ISourceHook::SetRes), 7},
		{"GetPrevRes", SlotOf(&ISourceHook::GetPrevRes), 8},
		{"GetStatus", SlotOf(&ISourceHook::GetStatus), 9},
		{"GetOrigRet", SlotOf(&ISourceHook::GetOrigRet), 10},
		{"GetOverrideRet", SlotOf(&ISourceHook::GetOverrideRet), 11},
		{"GetIfacePtr", SlotOf(&ISourceHook::GetIfacePtr), 12},
		{"GetOverrideRetPtr", SlotOf(&ISourceHook::GetOverrideRetPtr), 13},
		{"RemoveHookManager", SlotOf(&ISourceHook::RemoveHookManager), 14},
		{"SetIgnoreHooks", SlotOf(&ISourceHook::SetIgnoreHooks), 15},
		{"ResetIgnoreHooks", SlotOf(&ISourceHook::ResetIgnoreHooks), 16},
		{"GetOrigVfnPtrEntry", SlotOf(&ISourceHook::GetOrigVfnPtrEntry), 17},
		{"DoRecall", SlotOf(&ISourceHook::DoRecall), 18},
		{"SetupHookLoop", SlotOf(&ISourceHook::SetupHookLoop), 19},
		{"EndContext", SlotOf(&ISourceHook::EndContext), 20},
	};
	ExpectSlots(slots);
}

// Each interface counts its slots from 0 on its own. The delegate's Call is expected at 2 because
// IsEqual and DeleteThis take 0 and 1; a further virtual method in ISHDelegate would push it down.
TEST(HookingLayout, ManagerContextAndDelegateSlots)
{
	const Slot slots[] = {
		{"IHookManagerInfo::SetInfo", SlotOf(&IHookManagerInfo::SetInfo), 0},
		{"IHookContext::GetNext", SlotOf(&IHookContext::GetNext), 0},
		{"IHookContext::GetOverrideRetPtr", SlotOf(&IHookContext::GetOverrideRetPtr), 1},
		{"IHookContext::GetOrigRetPtr", SlotOf(&IHookContext::GetOrigRetPtr), 2},
		{"IHookContext::ShouldCallOrig", SlotOf(&IHookContext::ShouldCallOrig), 3},
		{"ISHDelegate::IsEqual", SlotOf(&ISHDelegate::IsEqual), 0},
		{"ISHDelegate::DeleteThis", SlotOf(&ISHDelegate::DeleteThis), 1},
		{"delegate call", SlotOf(&IHookDelegate<void, int>::Call), 2},
	};
	ExpectSlots(slots);
}

// These numbers cross the binary boundary as plain integers, so reordering an enum would change
// their meaning without any compile error. They are written out as literals here instead of being
// compared with another constant that could change along with them.
TEST(HookingLayout, ValuesOfTheProtocol)
{
	struct Value
	{
		const char* name;
		// One wide integer type lets version constants, return values and enumerators of different
		// enums share a table.
		long long actual;
		long long expected;
	};
	// A live instance is needed because the versions it reports come from virtual calls, which
	// could differ from the constants checked beside them.
	CSourceHookImpl instance;
	const Value values[] = {
		{"SH_IFACE_VERSION", SH_IFACE_VERSION, 5},
		{"SH_IMPL_VERSION", SH_IMPL_VERSION, 5},
		{"our instance's interface version", instance.GetIfaceVersion(), 5},
		{"our instance's implementation version", instance.GetImplVersion(), 5},
		{"SH_HOOKMAN_VERSION", SH_HOOKMAN_VERSION, 1},
		{"MRES_IGNORED", MRES_IGNORED, 0},
		{"MRES_HANDLED", MRES_HANDLED, 1},
		{"MRES_OVERRIDE", MRES_OVERRIDE, 2},
		{"MRES_SUPERCEDE", MRES_SUPERCEDE, 3},
		{"Hook_Normal", Hook_Normal, 0},
		{"Hook_VP", Hook_VP, 1},
		{"Hook_DVP", Hook_DVP, 2},
		{"CallConv_Unknown", ProtoInfo::CallConv_Unknown, 0},
		{"CallConv_ThisCall", ProtoInfo::CallConv_ThisCall, 1},
		{"CallConv_Cdecl", ProtoInfo::CallConv_Cdecl, 2},
		{"CallConv_StdCall", ProtoInfo::CallConv_StdCall, 3},
		{"CallConv_HasVarArgs", ProtoInfo::CallConv_HasVarArgs, 1 << 16},
		{"PassType_Unknown", PassInfo::PassType_Unknown, 0},
		{"PassType_Basic", PassInfo::PassType_Basic, 1},
		{"PassType_Float", PassInfo::PassType_Float, 2},
		{"PassType_Object", PassInfo::PassType_Object, 3},
	};
	for (const Value& v : values)
		EXPECT_EQ(v.actual, v.expected) << v.name;
}

// The argument lists the host's interface takes.
static_assert(std::is_same<Plugin, int>::value, "a plugin id is an int");
// The signature checks complement the slot tests: a changed parameter list keeps its slot number,
// yet caller and callee would then disagree about the arguments. Comparing the exact types turns
// such a change into a compile error.
static_assert(std::is_same<HookManagerPubFunc, int (*)(bool, IHookManagerInfo*)>::value, "hook-manager function");
static_assert(std::is_same<decltype(&ISourceHook::AddHook),
				  int (ISourceHook::*)(Plugin, AddHookMode, void*, int, HookManagerPubFunc, ISHDelegate*, bool)>::value,
	"AddHook(plugin, mode, object, this-offset, manager, delegate, post)");
// The result differs from AddHook's too: a bool here, an int there, where the test below takes 0
// as failure.
static_assert(std::is_same<decltype(&ISourceHook::RemoveHook),
				  bool (ISourceHook::*)(Plugin, void*, int, HookManagerPubFunc, ISHDelegate*, bool)>::value,
	"RemoveHook(plugin, object, this-offset, manager, delegate, post): no mode");
static_assert(std::is_same<decltype(&ISourceHook::RemoveHookManager),
				  void (ISourceHook::*)(Plugin, HookManagerPubFunc)>::value,
	"RemoveHookManager(plugin, manager)");
// The three META_RES pointers have the same type, so the compiler can check their number but not
// their roles; the message records the order: status, previous, current.
static_assert(std::is_same<decltype(&ISourceHook::SetupHookLoop),
				  IHookContext* (ISourceHook::*)(IHookManagerInfo*, void*, void*, void**, META_RES*, META_RES*, META_RES*,
					  const void*, void*)>::value,
	"SetupHookLoop(info, slot, this, original out, status, previous, current, original return, override return)");
// The three leading ints are also interchangeable to the compiler. Their order, version, then
// offset, then index, has to be kept by hand.
static_assert(std::is_same<decltype(&IHookManagerInfo::SetInfo),
				  void (IHookManagerInfo::*)(int, int, int, ProtoInfo*, void*)>::value,
	"SetInfo(manager version, vtable offset, vtable index, proto, location of the replacement's address)");

#if defined(__i386__)
// The records that a hook manager hands to the host, in the 32-bit build.
static_assert(sizeof(PassInfo) == 12, "PassInfo: size, type, flags");
// With 4-byte fields and no padding, the offsets 0, 4 and 8 account for all 12 bytes.
static_assert(offsetof(PassInfo, size) == 0, "");
static_assert(offsetof(PassInfo, type) == 4, "");
static_assert(offsetof(PassInfo, flags) == 8, "");
// The offsets add up from the field sizes: 4 for the count, 12 for the embedded return PassInfo (4
// to 16), 4 each for the parameter pointer and the convention (to 24), 16 for the embedded V2Info
// (to 40) and 4 for the last pointer, 44 in all. Growing PassInfo or V2Info would therefore move
// every field behind it.
static_assert(offsetof(ProtoInfo, numOfParams) == 0, "");
static_assert(offsetof(ProtoInfo, retPassInfo) == 4, "");
static_assert(offsetof(ProtoInfo, paramsPassInfo) == 16, "");
static_assert(offsetof(ProtoInfo, convention) == 20, "");
static_assert(offsetof(ProtoInfo, retPassInfo2) == 24, "");
static_assert(offsetof(ProtoInfo, paramsPassInfo2) == 40, "");
static_assert(sizeof(ProtoInfo) == 44, "ProtoInfo: the first version's fields, then the second's");
static_assert(sizeof(PassInfo::V2Info) == 16, "V2Info: normal constructor, copy constructor, destructor, assignment");
static_assert(offsetof(PassInfo::V2Info, m_pNormalCtor) == 0, "");
static_assert(offsetof(PassInfo::V2Info, m_pCopyCtor) == 4, "");
static_assert(offsetof(PassInfo::V2Info, m_pDtor) == 8, "");
static_assert(offsetof(PassInfo::V2Info, m_pAssignOperator) == 12, "");
#endif

// A manager's description is of the second version, with an extra entry for
// element 0 and each parameter, and SetInfo is given the address of a
// location holding the replacement, not the replacement itself.
struct CLayoutThing
{
	// The only virtual method, so it takes slot 0, the index given to CHook below; a virtual
	// member declared above it would break that match.
	virtual void Method(int, const char*);
};

void CLayoutThing::Method(int, const char*) {}

// The test hooks an object briefly to learn the replacement's address from the vtable, then asks
// the manager to describe itself and compares the two.
TEST(HookingLayout, AManagerGivesTheSecondVersionAndTheReplacementsLocation)
{
	typedef CHook<CLayoutThing, 0, void(int, const char*)> Hook;
	CSourceHookImpl instance;
	CLayoutThing thing;
	// The first dereference reads the vtable pointer at the start of the object, the second reads
	// entry 0 of that table, which is Method.
	void* original = **reinterpret_cast<void***>(&thing);
	// Bound to the instance and let go again, so that it answers.
	struct CHandler
	{
		static void Run(int, const char*) {}
	};
	ASSERT_NE(Hook::Add(&instance, 1, &thing, &CHandler::Run), 0);
	// While the hook is in place, the same read yields the replacement. It has to happen before
	// Remove, which puts the original back.
	void* replacement = **reinterpret_cast<void***>(&thing);
	ASSERT_TRUE(Hook::Remove(&instance, 1, &thing, &CHandler::Run));
	EXPECT_EQ(**reinterpret_cast<void***>(&thing), original);

	CHookManagerInfo info;
	// A result of 0 means that the manager filled in the record; the pointers read below depend on
	// it.
	ASSERT_EQ(Hook::Manager(false, &info), 0);
	ASSERT_NE(info.m_pProto, nullptr);
	// Element 0 stands before the real parameters, so the int and the const char* are elements 1
	// and 2. Its size is expected to be 1, not that of a parameter.
	EXPECT_EQ(info.m_pProto->paramsPassInfo[0].size, 1u);
	EXPECT_NE(info.m_pProto->paramsPassInfo2, nullptr);
	ASSERT_NE(info.m_pHookFuncVfnptr, nullptr);
	// Two levels are told apart here: the pointer itself must not be the replacement, but reading
	// through it must give the address seen in the vtable while the hook was in place.
	EXPECT_NE(info.m_pHookFuncVfnptr, replacement);
	EXPECT_EQ(*static_cast<void**>(info.m_pHookFuncVfnptr), replacement);
}

} // namespace
