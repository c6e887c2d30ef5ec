#include "CSourceHookImpl.h"

#include "CallocNew.h"
#include "VtablePatch.h"

namespace SourceHook
{

// One hook-manager function known to this instance.
struct CManagerRec
{
	CManagerRec* m_pNext;
	HookManagerPubFunc m_pFunc;
	CHookManagerInfo m_Info; // given to the manager when it is stored
	int m_iHooks;           // live hooks that run through it
	int m_iActive;          // slots that hold its replacement
};

// One hook on one object.
struct CHookRec
{
	CHookRec* m_pNext;
	int m_iId;
	Plugin m_iPlug;
	void* m_pIface;
	int m_iThisOffs;
	bool m_bPost;
	bool m_bPaused;
	bool m_bRemoved;
	CManagerRec* m_pManager;
	ISHDelegate* m_pDelegate;
};

// One patched vtable slot: its original entry and every hook on it, the
// pre-hooks and the post-hooks each in the order they were added; the
// active manager's replacement is in the slot and runs the hooks of every
// manager of that method.
struct CVfnRec
{
	CVfnRec* m_pNext;
	void** m_ppSlot;
	void* m_pOrig;
	CManagerRec* m_pActive;
	CHookRec* m_pHooks[2]; // indexed by post
};

// One running call of a hooked method.
class CHookContext : public IHookContext
{
public:
	ISHDelegate* GetNext() override
	{
		if (m_bIgnored || m_iPhase > 1)
			return nullptr;
		for (; m_pIter; m_pIter = m_pIter->m_pNext)
		{
			CHookRec* h = m_pIter;
			// Most hooks on a slot belong to other objects: that test first.
			if (static_cast<char*>(h->m_pIface) + h->m_iThisOffs != m_pThis || h->m_bRemoved || h->m_bPaused ||
				h->m_iId > m_iLastId)
				continue;
			m_pIter = h->m_pNext;
			m_pCurrent = h;
			return h->m_pDelegate;
		}
		// The end of a phase answers null once; the next call starts the
		// post handlers.
		if (++m_iPhase == 1)
			m_pIter = m_pVfn->m_pHooks[1];
		m_pCurrent = nullptr;
		return nullptr;
	}
	void* GetOverrideRetPtr() override { return m_pOverrideRet; }
	const void* GetOrigRetPtr() override { return m_pOrigRet; }
	bool ShouldCallOrig() override { return m_bCallOrig; }

	CHookContext* m_pOuter;
	CVfnRec* m_pVfn;
	CHookRec* m_pIter;
	CHookRec* m_pCurrent;
	void* m_pThis;
	META_RES* m_pStatus;
	META_RES* m_pPrevRes;
	META_RES* m_pCurRes;
	const void* m_pOrigRet;
	void* m_pOverrideRet;
	int m_iLastId;
	int m_iPhase;
	bool m_bIgnored; // no handlers run: hooks ignored for this call, or none known for its slot
	bool m_bCallOrig;
};

// Answers a call when no context can be had: no handlers, the original
// runs. It holds no state of a call, so nested calls can share it. Built
// when the library loads: a guarded local would bring the C++ runtime's
// exception machinery into every plugin that links this library.
static CHookContext MakeFallbackContext()
{
	CHookContext ctx{};
	ctx.m_bIgnored = true;
	ctx.m_bCallOrig = true;
	return ctx;
}

static CHookContext s_Fallback = MakeFallbackContext();

void CHookManagerInfo::SetInfo(int hookmanVersion, int vtblOffs, int vtblIdx, ProtoInfo* proto, void* hookfuncVfnptr)
{
	m_bSet = true;
	m_iVersion = hookmanVersion;
	m_iVtblOffs = vtblOffs;
	m_iVtblIdx = vtblIdx;
	m_pProto = proto;
	m_pHookFuncVfnptr = hookfuncVfnptr;
}

// The description's version as a host reads it: 0 (the first) or 1 (the
// second, whose extra arrays are read too), -1 when it cannot be read. A
// second-version description with parameters and no extra array would have
// a host read through null.
static int ProtoVersion(const ProtoInfo* proto)
{
	if (!proto || proto->numOfParams < 0 || !proto->paramsPassInfo)
		return -1;
	size_t version = proto->paramsPassInfo[0].size;
	if (version == 0)
		return 0;
	if (version == 1 && (proto->numOfParams == 0 || proto->paramsPassInfo2))
		return 1;
	return -1;
}

// How a value is passed, as the host compares it: a first-version
// description that gives no flags means by value; a reference takes a
// pointer's room.
struct CPassRead
{
	size_t m_iSize;
	int m_iType;
	unsigned int m_iFlags;
};

static CPassRead ReadPass(const PassInfo& info, int version)
{
	unsigned int flags = version == 0 && info.flags == 0 ? (unsigned int)PassInfo::PassFlag_ByVal : info.flags;
	size_t size = flags & PassInfo::PassFlag_ByRef ? sizeof(void*) : info.size;
	return CPassRead{size, info.type, flags};
}

// Two managers may share a slot only when they describe the same method:
// the same place in the vtable, the same number of parameters, the same
// sizes, and the same kinds where both descriptions know them.
static bool SameMethod(const CHookManagerInfo& a, const CHookManagerInfo& b)
{
	if (a.m_iVtblOffs != b.m_iVtblOffs || a.m_iVtblIdx != b.m_iVtblIdx)
		return false;
	const ProtoInfo* pa = a.m_pProto;
	const ProtoInfo* pb = b.m_pProto;
	int va = ProtoVersion(pa), vb = ProtoVersion(pb);
	if (va < 0 || vb < 0 || pa->numOfParams != pb->numOfParams)
		return false;
	if (pa->convention != ProtoInfo::CallConv_Unknown && pb->convention != ProtoInfo::CallConv_Unknown &&
		pa->convention != pb->convention)
		return false;
	if (ReadPass(pa->retPassInfo, va).m_iSize != ReadPass(pb->retPassInfo, vb).m_iSize)
		return false;
	for (int i = 1; i <= pa->numOfParams; i++)
	{
		CPassRead x = ReadPass(pa->paramsPassInfo[i], va);
		CPassRead y = ReadPass(pb->paramsPassInfo[i], vb);
		if (x.m_iSize != y.m_iSize)
			return false;
		if (x.m_iType != PassInfo::PassType_Unknown && y.m_iType != PassInfo::PassType_Unknown &&
			(x.m_iType != y.m_iType || x.m_iFlags != y.m_iFlags))
			return false;
	}
	return true;
}

CSourceHookImpl::CSourceHookImpl()
	: m_pManagers(nullptr), m_pVfns(nullptr), m_pTop(nullptr), m_pFreeCtx(nullptr), m_pIgnoreSlot(nullptr),
	  m_iNextId(0), m_bPending(false)
{
}

CSourceHookImpl::~CSourceHookImpl()
{
	m_pTop = nullptr;
	m_bPending = true;
	RemoveHooks([](const CHookRec*) { return true; });
	// What is left is reachable only through someone else's later patch of
	// a slot; it is let go all the same.
	while (m_pVfns)
	{
		CVfnRec* vfn = m_pVfns;
		m_pVfns = vfn->m_pNext;
		vfn->m_pActive->m_iActive--;
		VrlCallocDelete(vfn);
	}
	ReleaseManagers();
	while (m_pFreeCtx)
	{
		CHookContext* ctx = m_pFreeCtx;
		m_pFreeCtx = ctx->m_pOuter;
		VrlCallocDelete(ctx);
	}
}

int CSourceHookImpl::GetIfaceVersion()
{
	return SH_IFACE_VERSION;
}

int CSourceHookImpl::GetImplVersion()
{
	return SH_IMPL_VERSION;
}

CManagerRec* CSourceHookImpl::FindManager(HookManagerPubFunc func)
{
	for (CManagerRec* m = m_pManagers; m; m = m->m_pNext)
		if (m->m_pFunc == func)
			return m;
	return nullptr;
}

CVfnRec* CSourceHookImpl::FindVfn(void* slot)
{
	for (CVfnRec* v = m_pVfns; v; v = v->m_pNext)
		if (v->m_ppSlot == slot)
			return v;
	return nullptr;
}

template <class Match>
CHookRec* CSourceHookImpl::FindHook(Match match)
{
	for (CVfnRec* v = m_pVfns; v; v = v->m_pNext)
		for (CHookRec* list : v->m_pHooks)
			for (CHookRec* h = list; h; h = h->m_pNext)
				if (!h->m_bRemoved && match(h))
					return h;
	return nullptr;
}

CHookRec* CSourceHookImpl::FindHookById(int hookid)
{
	return FindHook([hookid](const CHookRec* h) { return h->m_iId == hookid; });
}

template <class Match>
void CSourceHookImpl::RemoveHooks(Match match)
{
	FindHook([&](CHookRec* h) {
		if (match(h))
			RemoveHookRec(h);
		return false;
	});
	Collect();
}

int CSourceHookImpl::AddHook(Plugin plug, AddHookMode mode, void* iface, int thisptrOffs,
	HookManagerPubFunc myHookMan, ISHDelegate* handler, bool post)
{
	if (mode != Hook_Normal || !iface || !myHookMan || !handler)
		return 0;
	CHookManagerInfo probe;
	if (myHookMan(false, &probe) != 0 || !probe.m_bSet || probe.m_iVersion != SH_HOOKMAN_VERSION ||
		probe.m_iVtblIdx < 0 || ProtoVersion(probe.m_pProto) < 0 || !probe.HookFunc())
		return 0;

	char* adjusted = static_cast<char*>(iface) + thisptrOffs;
	void** vtable = *reinterpret_cast<void***>(adjusted + probe.m_iVtblOffs);
	void** slot = vtable + probe.m_iVtblIdx;

	CVfnRec* vfn = FindVfn(slot);
	if (vfn && !SameMethod(vfn->m_pActive->m_Info, probe))
		return 0;
	// Our own replacement already in a slot that we do not know: another
	// instance patched it with the same manager, which must not chain to
	// itself.
	if (!vfn && *slot == probe.HookFunc())
		return 0;

	// A manager is known to this instance from the time it has stored its
	// info until it is let go.
	CManagerRec* mgr = FindManager(myHookMan);
	CManagerRec* newMgr = nullptr;
	if (!mgr)
	{
		mgr = newMgr = VrlCallocNew<CManagerRec>();
		if (!mgr)
			return 0;
		mgr->m_pFunc = myHookMan;
		mgr->m_Info = probe;
	}
	CHookRec* hook = VrlCallocNew<CHookRec>();
	CVfnRec* newVfn = vfn ? nullptr : VrlCallocNew<CVfnRec>();
	bool ok = hook && (vfn || newVfn);
	bool stored = false;
	if (ok && newMgr)
		ok = stored = myHookMan(true, &mgr->m_Info) == 0;
	if (ok && newVfn)
	{
		newVfn->m_ppSlot = slot;
		newVfn->m_pOrig = *slot;
		newVfn->m_pActive = mgr;
		ok = VrlPatchPointer(slot, mgr->m_Info.HookFunc());
	}
	if (!ok)
	{
		if (hook)
			VrlCallocDelete(hook);
		if (newVfn)
			VrlCallocDelete(newVfn);
		if (stored)
			myHookMan(true, nullptr);
		if (newMgr)
			VrlCallocDelete(newMgr);
		return 0;
	}
	if (newMgr)
	{
		newMgr->m_pNext = m_pManagers;
		m_pManagers = newMgr;
	}
	if (newVfn)
	{
		vfn = newVfn;
		vfn->m_pNext = m_pVfns;
		m_pVfns = vfn;
		mgr->m_iActive++;
	}

	hook->m_iId = ++m_iNextId;
	hook->m_iPlug = plug;
	hook->m_pIface = iface;
	hook->m_iThisOffs = thisptrOffs;
	hook->m_bPost = post;
	hook->m_pManager = mgr;
	hook->m_pDelegate = handler;
	CHookRec** tail = &vfn->m_pHooks[post];
	while (*tail)
		tail = &(*tail)->m_pNext;
	*tail = hook;
	mgr->m_iHooks++;
	return hook->m_iId;
}

void CSourceHookImpl::RemoveHookRec(CHookRec* hook)
{
	hook->m_bRemoved = true;
	hook->m_pManager->m_iHooks--;
	m_bPending = true;
}

bool CSourceHookImpl::RemoveHook(Plugin plug, void* iface, int thisptrOffs, HookManagerPubFunc myHookMan,
	ISHDelegate* handler, bool post)
{
	if (!handler)
		return false;
	return RemoveFound(FindHook([&](const CHookRec* h) {
		return h->m_iPlug == plug && h->m_pIface == iface && h->m_iThisOffs == thisptrOffs &&
			h->m_pManager->m_pFunc == myHookMan && h->m_bPost == post && h->m_pDelegate->IsEqual(handler);
	}));
}

bool CSourceHookImpl::RemoveHookByID(int hookid)
{
	return RemoveFound(FindHookById(hookid));
}

bool CSourceHookImpl::RemoveFound(CHookRec* hook)
{
	if (!hook)
		return false;
	RemoveHookRec(hook);
	Collect();
	return true;
}

static bool SetPaused(CHookRec* hook, bool paused)
{
	if (!hook)
		return false;
	hook->m_bPaused = paused;
	return true;
}

bool CSourceHookImpl::PauseHookByID(int hookid)
{
	return SetPaused(FindHookById(hookid), true);
}

bool CSourceHookImpl::UnpauseHookByID(int hookid)
{
	return SetPaused(FindHookById(hookid), false);
}

void CSourceHookImpl::RemoveHookManager(Plugin plug, HookManagerPubFunc pubFunc)
{
	RemoveHooks([&](const CHookRec* h) { return h->m_iPlug == plug && h->m_pManager->m_pFunc == pubFunc; });
}

void CSourceHookImpl::UnloadPlugin(Plugin plug)
{
	RemoveHooks([plug](const CHookRec* h) { return h->m_iPlug == plug; });
}

void CSourceHookImpl::PausePlugin(Plugin plug, bool paused)
{
	FindHook([plug, paused](CHookRec* h) {
		if (h->m_iPlug == plug)
			h->m_bPaused = paused;
		return false;
	});
}

void CSourceHookImpl::FreeRemovedHooks(CVfnRec* vfn)
{
	for (CHookRec*& list : vfn->m_pHooks)
	{
		CHookRec** link = &list;
		while (*link)
		{
			CHookRec* h = *link;
			if (!h->m_bRemoved)
			{
				link = &h->m_pNext;
				continue;
			}
			*link = h->m_pNext;
			h->m_pDelegate->DeleteThis();
			VrlCallocDelete(h);
		}
	}
}

// Writes entry into the slot while it still holds the active manager's
// replacement; a slot that someone else has patched since is left alone.
static bool PatchIfOurs(CVfnRec* vfn, void* entry)
{
	return *vfn->m_ppSlot == vfn->m_pActive->m_Info.HookFunc() && VrlPatchPointer(vfn->m_ppSlot, entry);
}

// A slot without hooks gets its original entry back, unless someone else
// has patched it since: then our replacement stays reachable through their
// entry and keeps passing calls on to the original.
bool CSourceHookImpl::ReleaseVfn(CVfnRec* vfn)
{
	if (!PatchIfOurs(vfn, vfn->m_pOrig))
		return false;
	vfn->m_pActive->m_iActive--;
	return true;
}

// When the active manager has no hook left on a slot, a manager that still
// has one takes the slot over, so no slot runs through a manager whose
// plugin may be gone.
void CSourceHookImpl::HandOver(CVfnRec* vfn)
{
	for (CHookRec* list : vfn->m_pHooks)
		for (CHookRec* h = list; h; h = h->m_pNext)
			if (!h->m_bRemoved && h->m_pManager == vfn->m_pActive)
				return;
	CHookRec* first = vfn->m_pHooks[0] ? vfn->m_pHooks[0] : vfn->m_pHooks[1];
	CManagerRec* next = first ? first->m_pManager : nullptr;
	if (!next || !PatchIfOurs(vfn, next->m_Info.HookFunc()))
		return;
	vfn->m_pActive->m_iActive--;
	next->m_iActive++;
	vfn->m_pActive = next;
}

void CSourceHookImpl::ReleaseManagers()
{
	CManagerRec** link = &m_pManagers;
	while (*link)
	{
		CManagerRec* m = *link;
		if (m->m_iHooks > 0 || m->m_iActive > 0)
		{
			link = &m->m_pNext;
			continue;
		}
		*link = m->m_pNext;
		m->m_pFunc(true, nullptr);
		VrlCallocDelete(m);
	}
}

void CSourceHookImpl::Collect()
{
	if (m_pTop || !m_bPending)
		return;
	m_bPending = false;
	CVfnRec** link = &m_pVfns;
	while (*link)
	{
		CVfnRec* vfn = *link;
		FreeRemovedHooks(vfn);
		// Every hook left is live.
		if (vfn->m_pHooks[0] || vfn->m_pHooks[1])
			HandOver(vfn);
		else if (ReleaseVfn(vfn))
		{
			*link = vfn->m_pNext;
			VrlCallocDelete(vfn);
			continue;
		}
		else
		{
			// Tried again after later calls, until the slot is ours again.
			m_bPending = true;
		}
		link = &vfn->m_pNext;
	}
	ReleaseManagers();
}

void CSourceHookImpl::SetRes(META_RES res)
{
	if (m_pTop)
		*m_pTop->m_pCurRes = res;
}

META_RES CSourceHookImpl::GetPrevRes()
{
	return m_pTop ? *m_pTop->m_pPrevRes : MRES_IGNORED;
}

META_RES CSourceHookImpl::GetStatus()
{
	return m_pTop ? *m_pTop->m_pStatus : MRES_IGNORED;
}

const void* CSourceHookImpl::GetOrigRet()
{
	return m_pTop ? m_pTop->m_pOrigRet : nullptr;
}

// Null until a handler has overridden or superseded the call.
const void* CSourceHookImpl::GetOverrideRet()
{
	return m_pTop && *m_pTop->m_pStatus >= MRES_OVERRIDE ? m_pTop->m_pOverrideRet : nullptr;
}

void* CSourceHookImpl::GetOverrideRetPtr()
{
	return m_pTop ? m_pTop->m_pOverrideRet : nullptr;
}

void* CSourceHookImpl::GetIfacePtr()
{
	if (!m_pTop)
		return nullptr;
	if (m_pTop->m_pCurrent)
		return m_pTop->m_pCurrent->m_pIface;
	return m_pTop->m_pThis;
}

void CSourceHookImpl::SetIgnoreHooks(void* vfnptr)
{
	m_pIgnoreSlot = vfnptr;
}

void CSourceHookImpl::ResetIgnoreHooks(void* vfnptr)
{
	if (m_pIgnoreSlot == vfnptr)
		m_pIgnoreSlot = nullptr;
}

void* CSourceHookImpl::GetOrigVfnPtrEntry(void* vfnptr)
{
	CVfnRec* vfn = FindVfn(vfnptr);
	return vfn ? vfn->m_pOrig : nullptr;
}

void CSourceHookImpl::DoRecall()
{
	// Calling the method again with new arguments is not offered.
}

IHookContext* CSourceHookImpl::SetupHookLoop(IHookManagerInfo* hi, void* vfnptr, void* thisptr,
	void** origCallAddr, META_RES* statusPtr, META_RES* prevResPtr, META_RES* curResPtr, const void* origRetPtr,
	void* overrideRetPtr)
{
	CHookContext* ctx = m_pFreeCtx;
	if (ctx)
		m_pFreeCtx = ctx->m_pOuter;
	else
		ctx = VrlCallocNew<CHookContext>();
	CVfnRec* vfn = FindVfn(vfnptr);
	void* orig = vfn ? vfn->m_pOrig : nullptr;
	if (origCallAddr)
		*origCallAddr = orig;
	if (!ctx)
		return &s_Fallback;
	bool ignored = vfnptr == m_pIgnoreSlot;
	if (ignored)
		m_pIgnoreSlot = nullptr;
	ctx->m_pVfn = vfn;
	ctx->m_pIter = vfn ? vfn->m_pHooks[0] : nullptr;
	ctx->m_pCurrent = nullptr;
	ctx->m_pThis = thisptr;
	ctx->m_pStatus = statusPtr;
	ctx->m_pPrevRes = prevResPtr;
	ctx->m_pCurRes = curResPtr;
	ctx->m_pOrigRet = origRetPtr;
	ctx->m_pOverrideRet = overrideRetPtr;
	ctx->m_iLastId = m_iNextId;
	ctx->m_iPhase = 0;
	ctx->m_bCallOrig = orig != nullptr;
	ctx->m_bIgnored = ignored || !vfn; // a slot this instance does not know has no handlers
	ctx->m_pOuter = m_pTop;
	m_pTop = ctx;
	return ctx;
}

void CSourceHookImpl::EndContext(IHookContext* ictx)
{
	CHookContext* ctx = static_cast<CHookContext*>(ictx);
	CHookContext** link = &m_pTop;
	while (*link && *link != ctx)
		link = &(*link)->m_pOuter;
	if (!*link)
		return;
	*link = ctx->m_pOuter;
	ctx->m_pOuter = m_pFreeCtx;
	m_pFreeCtx = ctx;
	Collect();
}

} // namespace SourceHook
