#ifndef VRL_CSOURCEHOOKIMPL_H
#define VRL_CSOURCEHOOKIMPL_H

// The host side of hooking: one instance keeps its own hooks, vtable
// patches and running calls, and shares nothing with any other instance in
// the process (a Metamod:Source host's, or a second one of ours).
//
// A host (or a plugin that hooks without one) builds an instance and hands
// out its ISourceHook face; plugins add hooks through it with their own hook
// managers (SourceHookPlugin.h). The first hook on a vtable slot writes the
// manager's replacement function into the slot; the last one to go puts the
// original entry back, so the vtable is exactly as before. When a plugin
// goes, the host calls UnloadPlugin with its id.
//
// Only Hook_Normal is offered: a hook belongs to one object, given by its
// address, and the object is read only when the hook is added. A hook left
// on an object that is destroyed stays registered and harmless until a new
// object of the same class is built at the same address, which it then
// hooks; it can still be removed by the old address (RemoveHook,
// RemoveHookByID, UnloadPlugin), which never reads the object.
//
// Hooks removed while a hooked call is running are skipped at once and
// freed (vtable restored, delegate deleted, manager let go) when the
// outermost hooked call returns; hooks added during a call run from the
// next call on.

#include "ISourceHook.h"

namespace SourceHook
{

struct CHookRec;
struct CVfnRec;
struct CManagerRec;
class CHookContext;

// What a hook manager said of itself through SetInfo. The replacement's
// address is read through the location the manager named each time it is
// needed, never kept.
class CHookManagerInfo : public IHookManagerInfo
{
public:
	void SetInfo(int hookmanVersion, int vtblOffs, int vtblIdx, ProtoInfo* proto, void* hookfuncVfnptr) override;
	// The replacement function's address, or null when no location was named.
	void* HookFunc() const { return m_pHookFuncVfnptr ? *static_cast<void* const*>(m_pHookFuncVfnptr) : nullptr; }

	bool m_bSet = false;
	int m_iVersion = 0;
	int m_iVtblOffs = 0;
	int m_iVtblIdx = 0;
	ProtoInfo* m_pProto = nullptr;
	void* m_pHookFuncVfnptr = nullptr; // the location holding the replacement's address
};

class CSourceHookImpl : public ISourceHook
{
public:
	CSourceHookImpl();
	// Removes every hook and restores every vtable; no hooked call may be
	// running.
	~CSourceHookImpl();
	CSourceHookImpl(const CSourceHookImpl&) = delete;
	CSourceHookImpl& operator=(const CSourceHookImpl&) = delete;

	int GetIfaceVersion() override;
	int GetImplVersion() override;
	int AddHook(Plugin plug, AddHookMode mode, void* iface, int thisptrOffs, HookManagerPubFunc myHookMan,
		ISHDelegate* handler, bool post) override;
	bool RemoveHook(Plugin plug, void* iface, int thisptrOffs, HookManagerPubFunc myHookMan, ISHDelegate* handler,
		bool post) override;
	bool RemoveHookByID(int hookid) override;
	bool PauseHookByID(int hookid) override;
	bool UnpauseHookByID(int hookid) override;
	void SetRes(META_RES res) override;
	META_RES GetPrevRes() override;
	META_RES GetStatus() override;
	const void* GetOrigRet() override;
	const void* GetOverrideRet() override;
	void* GetIfacePtr() override;
	void* GetOverrideRetPtr() override;
	void RemoveHookManager(Plugin plug, HookManagerPubFunc pubFunc) override;
	void SetIgnoreHooks(void* vfnptr) override;
	void ResetIgnoreHooks(void* vfnptr) override;
	void* GetOrigVfnPtrEntry(void* vfnptr) override;
	void DoRecall() override;
	IHookContext* SetupHookLoop(IHookManagerInfo* hi, void* vfnptr, void* thisptr, void** origCallAddr,
		META_RES* statusPtr, META_RES* prevResPtr, META_RES* curResPtr, const void* origRetPtr,
		void* overrideRetPtr) override;
	void EndContext(IHookContext* ctx) override;

	// Removes every hook owned by the plugin; the host calls it before it
	// closes the plugin's library.
	void UnloadPlugin(Plugin plug);
	// Pauses or unpauses every hook owned by the plugin, as a host does for
	// a paused plugin.
	void PausePlugin(Plugin plug, bool paused);

private:
	CManagerRec* FindManager(HookManagerPubFunc func);
	CVfnRec* FindVfn(void* slot);
	// The first live hook that match accepts, or null; a match that never
	// accepts visits every live hook.
	template <class Match>
	CHookRec* FindHook(Match match);
	CHookRec* FindHookById(int hookid);
	// Removes every live hook that match accepts.
	template <class Match>
	void RemoveHooks(Match match);
	// Removes the hook found, if any; false when there is none.
	bool RemoveFound(CHookRec* hook);
	void RemoveHookRec(CHookRec* hook);
	// Frees what removals left behind, once no hooked call is running.
	void Collect();
	void FreeRemovedHooks(CVfnRec* vfn);
	bool ReleaseVfn(CVfnRec* vfn);
	void HandOver(CVfnRec* vfn);
	void ReleaseManagers();

	CManagerRec* m_pManagers;
	CVfnRec* m_pVfns;
	CHookContext* m_pTop;      // innermost running call, null when none runs
	CHookContext* m_pFreeCtx;  // contexts kept for reuse
	void* m_pIgnoreSlot;       // the slot whose next call skips its hooks
	int m_iNextId;
	bool m_bPending;           // removals wait for Collect
};

} // namespace SourceHook

#endif
