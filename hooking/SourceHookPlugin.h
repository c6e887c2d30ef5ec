#ifndef VRL_SOURCEHOOKPLUGIN_H
#define VRL_SOURCEHOOKPLUGIN_H

// The plugin side of a hook: everything a plugin brings to an ISourceHook
// host (a real Metamod:Source host or our CSourceHookImpl) to hook one
// virtual method of one object.
//
//   typedef SourceHook::CHook<IServerGameClients, 4, void(edict_t*, const char*)> CPutInHook;
//   CPutInHook::Add(sh, plugin, sgc, &OnPutIn);          // pre-hook, hook id or 0
//   CPutInHook::Remove(sh, plugin, sgc, &OnPutIn);
//
// Inside a handler: sh->SetRes(MRES_SUPERCEDE) skips the method (a handler
// that sets nothing counts as MRES_IGNORED), CPutInHook::Object(sh) is the
// hooked object, CPutInHook::CallOriginal(sh, obj, ...) calls the method with
// its hooks ignored for that call.
//
// Each CHook type is one hook manager: a hook-manager function, a
// replacement function that the host writes into the vtable slot and that
// runs the hook loop, and the delegates that carry the handlers. A manager
// serves one ISourceHook at a time; Tag tells apart managers of the same
// method that must serve different instances. Iface* must point at the
// (sub-)object whose vtable pointer is at byte 0. The replacement relies on
// the GCC ABI, where a member function is an ordinary function taking this
// first; a plugin that links this header into a shared library must hide
// its symbols (-fvisibility=hidden), or two libraries would share one
// manager's state.

#include "CallocNew.h"
#include "ISourceHook.h"

#include <type_traits>

namespace SourceHook
{

// What the replacement function calls at slot 2 of every delegate.
template <class R, class... A>
class IHookDelegate : public ISHDelegate
{
public:
	virtual R Call(A... args) = 0;
};

// Two delegates are equal when they are of one class (one vtable) and
// carry the same handler.
inline bool VrlSameDelegateClass(ISHDelegate* a, ISHDelegate* b)
{
	return b && *reinterpret_cast<void**>(a) == *reinterpret_cast<void**>(b);
}

template <class R, class... A>
class CFuncDelegate : public IHookDelegate<R, A...>
{
public:
	typedef R (*Func)(A...);
	explicit CFuncDelegate(Func func) : m_pFunc(func) {}
	bool IsEqual(ISHDelegate* other) override
	{
		return VrlSameDelegateClass(this, other) && static_cast<CFuncDelegate*>(other)->m_pFunc == m_pFunc;
	}
	void DeleteThis() override { VrlCallocDelete(this); }
	R Call(A... args) override { return m_pFunc(args...); }

private:
	Func m_pFunc;
};

template <class T, class R, class... A>
class CMethodDelegate : public IHookDelegate<R, A...>
{
public:
	typedef R (T::*Method)(A...);
	CMethodDelegate(T* target, Method method) : m_pTarget(target), m_pMethod(method) {}
	bool IsEqual(ISHDelegate* other) override
	{
		if (!VrlSameDelegateClass(this, other))
			return false;
		CMethodDelegate* that = static_cast<CMethodDelegate*>(other);
		return that->m_pTarget == m_pTarget && that->m_pMethod == m_pMethod;
	}
	void DeleteThis() override { VrlCallocDelete(this); }
	R Call(A... args) override { return (m_pTarget->*m_pMethod)(args...); }

private:
	T* m_pTarget;
	Method m_pMethod;
};

// How one parameter or the return value is passed, for the ProtoInfo.
template <class T>
constexpr PassInfo VrlPassInfo()
{
	typedef typename std::remove_cv<typename std::remove_reference<T>::type>::type Bare;
	return PassInfo{sizeof(Bare),
		std::is_floating_point<Bare>::value ? PassInfo::PassType_Float
		: std::is_class<Bare>::value || std::is_union<Bare>::value ? PassInfo::PassType_Object
		: PassInfo::PassType_Basic,
		std::is_reference<T>::value ? (unsigned)PassInfo::PassFlag_ByRef : (unsigned)PassInfo::PassFlag_ByVal};
}

template <class R>
constexpr PassInfo VrlReturnPassInfo()
{
	if constexpr (std::is_void<R>::value)
		return PassInfo{0, PassInfo::PassType_Unknown, 0};
	else
		return VrlPassInfo<R>();
}

// A host whose interface we speak: interface 5, implementation 5 or later.
inline bool VrlHostAccepted(ISourceHook* sh)
{
	return sh && sh->GetIfaceVersion() == SH_IFACE_VERSION && sh->GetImplVersion() >= SH_IMPL_VERSION;
}

template <class Iface, int Slot, class Sig, class Tag = void>
class CHook;

template <class Iface, int Slot, class R, class... A, class Tag>
class CHook<Iface, Slot, R(A...), Tag>
{
	static_assert(!std::is_reference<R>::value, "a hooked method returning a reference is not supported");

public:
	typedef R (*Handler)(A...);

	static int Add(ISourceHook* sh, Plugin plug, Iface* obj, Handler handler, bool post = false)
	{
		if (!handler)
			return 0;
		return AddDelegate(sh, plug, obj, VrlCallocNew<CFuncDelegate<R, A...>>(handler), post);
	}

	template <class T>
	static int Add(ISourceHook* sh, Plugin plug, Iface* obj, T* target, R (T::*method)(A...), bool post = false)
	{
		if (!target || !method)
			return 0;
		return AddDelegate(sh, plug, obj, VrlCallocNew<CMethodDelegate<T, R, A...>>(target, method), post);
	}

	static bool Remove(ISourceHook* sh, Plugin plug, Iface* obj, Handler handler, bool post = false)
	{
		CFuncDelegate<R, A...> probe(handler);
		return sh && sh->RemoveHook(plug, obj, 0, &Manager, &probe, post);
	}

	template <class T>
	static bool Remove(ISourceHook* sh, Plugin plug, Iface* obj, T* target, R (T::*method)(A...), bool post = false)
	{
		CMethodDelegate<T, R, A...> probe(target, method);
		return sh && sh->RemoveHook(plug, obj, 0, &Manager, &probe, post);
	}

	// The object whose method is being called; valid inside a handler.
	static Iface* Object(ISourceHook* sh) { return static_cast<Iface*>(sh->GetIfacePtr()); }

	// Calls the method on obj through its vtable with the hooks of that
	// slot ignored for this one call.
	static R CallOriginal(ISourceHook* sh, Iface* obj, A... args)
	{
		void** slot = *reinterpret_cast<void***>(obj) + Slot;
		typedef R (*Fn)(void*, A...);
		Fn fn = reinterpret_cast<Fn>(*slot);
		sh->SetIgnoreHooks(slot);
		if constexpr (std::is_void<R>::value)
		{
			fn(obj, args...);
			sh->ResetIgnoreHooks(slot);
		}
		else
		{
			R ret = fn(obj, args...);
			sh->ResetIgnoreHooks(slot);
			return ret;
		}
	}

	// The hook-manager function: refuses a host older than interface 5,
	// implementation 5.
	static int Manager(bool store, IHookManagerInfo* hi)
	{
		if (!VrlHostAccepted(s_pSH))
			return 1;
		if (store)
			s_pInfo = hi;
		// The host keeps the address of the location that holds the
		// replacement's address and reads through it whenever it patches.
		if (hi)
			hi->SetInfo(SH_HOOKMAN_VERSION, 0, Slot, &s_Proto, &s_pReplacement);
		return 0;
	}

private:
	static int AddDelegate(ISourceHook* sh, Plugin plug, Iface* obj, ISHDelegate* delegate, bool post)
	{
		if (!delegate)
			return 0;
		int id = 0;
		if (obj && Bind(sh))
			id = sh->AddHook(plug, Hook_Normal, obj, 0, &Manager, delegate, post);
		// The host owns the delegate only once it has given an id.
		if (!id)
			delegate->DeleteThis();
		return id;
	}

	// A manager registered with one instance does not serve another until
	// that instance has let it go.
	static bool Bind(ISourceHook* sh)
	{
		if (!VrlHostAccepted(sh))
			return false;
		if (s_pInfo && s_pSH != sh)
			return false;
		s_pSH = sh;
		return true;
	}

	// One phase of handlers (pre or post): the previous result starts as
	// ignored, every handler's own result starts as ignored, and a handler
	// that overrides writes its value where the context says.
	static void RunHandlers(IHookContext* ctx, META_RES& status, META_RES& prev, META_RES& cur, A... args)
	{
		prev = MRES_IGNORED;
		while (ISHDelegate* d = ctx->GetNext())
		{
			cur = MRES_IGNORED;
			if constexpr (std::is_void<R>::value)
				static_cast<IHookDelegate<R, A...>*>(d)->Call(args...);
			else
			{
				R ret = static_cast<IHookDelegate<R, A...>*>(d)->Call(args...);
				if (cur >= MRES_OVERRIDE)
					*static_cast<R*>(ctx->GetOverrideRetPtr()) = ret;
			}
			prev = cur;
			if (cur > status)
				status = cur;
		}
	}

	// Written into the vtable slot; the game calls it as the method itself.
	// The value returned is the one the context points to when the loop
	// ends: a host may hand the loop other return locations than these
	// locals (a recall continues the loop of an outer call).
	static R Replacement(void* self, A... args)
	{
		ISourceHook* sh = s_pSH;
		void* slot = *reinterpret_cast<void***>(self) + Slot;
		META_RES status = MRES_IGNORED, prev = MRES_IGNORED, cur = MRES_IGNORED;
		void* orig = nullptr;
		typedef R (*Fn)(void*, A...);
		if constexpr (std::is_void<R>::value)
		{
			IHookContext* ctx = sh->SetupHookLoop(s_pInfo, slot, self, &orig, &status, &prev, &cur, nullptr, nullptr);
			RunHandlers(ctx, status, prev, cur, args...);
			if (status != MRES_SUPERCEDE && orig && ctx->ShouldCallOrig())
				reinterpret_cast<Fn>(orig)(self, args...);
			RunHandlers(ctx, status, prev, cur, args...);
			sh->EndContext(ctx);
		}
		else
		{
			R origRet{};
			R overrideRet{};
			IHookContext* ctx = sh->SetupHookLoop(s_pInfo, slot, self, &orig, &status, &prev, &cur, &origRet, &overrideRet);
			RunHandlers(ctx, status, prev, cur, args...);
			if (status != MRES_SUPERCEDE && orig && ctx->ShouldCallOrig())
				origRet = reinterpret_cast<Fn>(orig)(self, args...);
			else
				origRet = overrideRet;
			RunHandlers(ctx, status, prev, cur, args...);
			R ret = *static_cast<const R*>(status >= MRES_OVERRIDE ? ctx->GetOverrideRetPtr() : ctx->GetOrigRetPtr());
			sh->EndContext(ctx);
			return ret;
		}
	}

	// Version 2 of the description (element 0's size is 1): the host reads
	// the extra entries of the return value and of parameters 1..n, which
	// are all zero here.
	static constexpr PassInfo s_Params[] = {PassInfo{1, 0, 0}, VrlPassInfo<A>()...};
	static constexpr PassInfo::V2Info s_Params2[sizeof...(A) + 1] = {};
	static inline ProtoInfo s_Proto = {
		(int)sizeof...(A), VrlReturnPassInfo<R>(), s_Params, ProtoInfo::CallConv_ThisCall, {}, s_Params2};
	static inline void* s_pReplacement = reinterpret_cast<void*>(&Replacement);
	static inline ISourceHook* s_pSH = nullptr;
	static inline IHookManagerInfo* s_pInfo = nullptr;
};

} // namespace SourceHook

#endif
