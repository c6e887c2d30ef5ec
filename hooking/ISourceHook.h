#ifndef VRL_ISOURCEHOOK_H
#define VRL_ISOURCEHOOK_H

// The hooking interface as a Metamod:Source host offers it under the name
// "ISourceHook" (interface 5, implementation 5, hook-manager protocol 1),
// declared for the GCC i386 vtable ABI. Every class here is an interface
// whose slot order is fixed by the host; none has a destructor among its
// virtuals. The library's own host side is CSourceHookImpl, the plugin side
// (hook managers, replacement functions, delegates) is SourceHookPlugin.h.

#include <stddef.h>

namespace SourceHook
{

enum
{
	SH_IFACE_VERSION = 5,
	SH_IMPL_VERSION = 5,
	SH_HOOKMAN_VERSION = 1,
};

typedef int Plugin;

enum META_RES
{
	MRES_IGNORED = 0,   // the hooked function runs as usual
	MRES_HANDLED = 1,   // as ignored, but something was done
	MRES_OVERRIDE = 2,  // the hooked function runs, the handler's return value is used
	MRES_SUPERCEDE = 3, // the hooked function is skipped, the handler's return value is used
};

enum AddHookMode
{
	Hook_Normal = 0, // this object only
	Hook_VP = 1,     // every object sharing the vtable
	Hook_DVP = 2,    // a vtable given directly
};

struct PassInfo
{
	enum PassType
	{
		PassType_Unknown = 0,
		PassType_Basic = 1,
		PassType_Float = 2,
		PassType_Object = 3,
	};
	// Our own managers describe a parameter as passed by value or by reference.
	enum PassFlags
	{
		PassFlag_ByVal = 1,
		PassFlag_ByRef = 2,
	};
	struct V2Info
	{
		void* m_pNormalCtor;
		void* m_pCopyCtor;
		void* m_pDtor;
		void* m_pAssignOperator;
	};

	size_t size;
	int type;
	unsigned int flags;
};

// A method's description. Element 0 of the parameter array carries the
// description's version in its size field (0: the first version, 1: the
// second); the parameters follow it. A host reads a second-version
// description's extra fields too: retPassInfo2, and paramsPassInfo2, an
// array of numOfParams + 1 entries whose element 0 is unused, read from
// element 1 on (it must not be null when there are parameters). Our managers
// give the second version with every extra entry zero.
struct ProtoInfo
{
	enum CallConvention
	{
		CallConv_Unknown = 0,
		CallConv_ThisCall = 1,
		CallConv_Cdecl = 2,
		CallConv_StdCall = 3,
		CallConv_HasVarArgs = 1 << 16,
	};

	int numOfParams;
	PassInfo retPassInfo;
	const PassInfo* paramsPassInfo;
	int convention;
	PassInfo::V2Info retPassInfo2;
	const PassInfo::V2Info* paramsPassInfo2;
};

// Given by the host to a hook-manager function; the manager describes the
// method it hooks and names its replacement function. hookfuncVfnptr is the
// address of a location that holds the replacement's address (the header
// managers of a real host pass an entry of their own object's vtable); the
// host keeps it and reads through it whenever it patches a slot.
class IHookManagerInfo
{
public:
	virtual void SetInfo(int hookmanVersion, int vtblOffs, int vtblIdx, ProtoInfo* proto, void* hookfuncVfnptr) = 0;
};

// The plugin's hook-manager function: 0 accepts, non-zero refuses. The host
// calls it with store false to learn the method, with store true to register
// it, and with store true and a null info when its last hook has gone.
typedef int (*HookManagerPubFunc)(bool store, IHookManagerInfo* hi);

// One handler, made by the plugin and owned by the host after AddHook.
// Slot 2 (the call with the hooked method's arguments) is declared by the
// plugin side, which alone calls it.
class ISHDelegate
{
public:
	virtual bool IsEqual(ISHDelegate* other) = 0;
	virtual void DeleteThis() = 0;
};

// One running call of a hooked method, as the replacement function walks it.
// A replacement writes an overriding handler's value through
// GetOverrideRetPtr and, when the loop is over, returns the value at
// GetOverrideRetPtr (status MRES_OVERRIDE or higher) or GetOrigRetPtr, read
// before EndContext; these may differ from the locations it gave.
class IHookContext
{
public:
	virtual ISHDelegate* GetNext() = 0; // next pre handler, null, then the post handlers, null
	virtual void* GetOverrideRetPtr() = 0;
	virtual const void* GetOrigRetPtr() = 0;
	virtual bool ShouldCallOrig() = 0;
};

class ISourceHook
{
public:
	virtual int GetIfaceVersion() = 0;
	virtual int GetImplVersion() = 0;
	// Returns the hook id, 0 on failure.
	virtual int AddHook(Plugin plug, AddHookMode mode, void* iface, int thisptrOffs, HookManagerPubFunc myHookMan,
		ISHDelegate* handler, bool post) = 0;
	virtual bool RemoveHook(Plugin plug, void* iface, int thisptrOffs, HookManagerPubFunc myHookMan,
		ISHDelegate* handler, bool post) = 0;
	virtual bool RemoveHookByID(int hookid) = 0;
	virtual bool PauseHookByID(int hookid) = 0;
	virtual bool UnpauseHookByID(int hookid) = 0;
	// The result getters and setters work inside a running hook loop only.
	virtual void SetRes(META_RES res) = 0;
	virtual META_RES GetPrevRes() = 0;
	virtual META_RES GetStatus() = 0;
	virtual const void* GetOrigRet() = 0;
	virtual const void* GetOverrideRet() = 0;
	virtual void* GetIfacePtr() = 0;
	virtual void* GetOverrideRetPtr() = 0;
	virtual void RemoveHookManager(Plugin plug, HookManagerPubFunc pubFunc) = 0;
	// vfnptr is the address of the vtable slot: between the two calls, the
	// next call through that slot reaches the original with no handlers.
	virtual void SetIgnoreHooks(void* vfnptr) = 0;
	virtual void ResetIgnoreHooks(void* vfnptr) = 0;
	virtual void* GetOrigVfnPtrEntry(void* vfnptr) = 0;
	virtual void DoRecall() = 0;
	virtual IHookContext* SetupHookLoop(IHookManagerInfo* hi, void* vfnptr, void* thisptr, void** origCallAddr,
		META_RES* statusPtr, META_RES* prevResPtr, META_RES* curResPtr, const void* origRetPtr,
		void* overrideRetPtr) = 0;
	virtual void EndContext(IHookContext* ctx) = 0;
};

} // namespace SourceHook

#endif
