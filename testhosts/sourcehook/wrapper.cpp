// The exports of the real-SourceHook test host: an instance made, handed out
// by its ISourceHook face, told that a plugin goes or pauses, and destroyed.
// Everything else in the library is hidden.

#include "sourcehook_impl.h"

#define VRL_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

SourceHook::Impl::CSourceHookImpl* Instance(void* host)
{
	return static_cast<SourceHook::Impl::CSourceHookImpl*>(static_cast<SourceHook::ISourceHook*>(host));
}

} // namespace

VRL_EXPORT void* VrlSourceHookNew()
{
	SourceHook::ISourceHook* face = new SourceHook::Impl::CSourceHookImpl();
	return face;
}

VRL_EXPORT void VrlSourceHookUnloadPlugin(void* host, int plugin)
{
	if (host)
		Instance(host)->UnloadPlugin(plugin);
}

VRL_EXPORT void VrlSourceHookPausePlugin(void* host, int plugin, int pause)
{
	if (!host)
		return;
	if (pause)
		Instance(host)->PausePlugin(plugin);
	else
		Instance(host)->UnpausePlugin(plugin);
}

VRL_EXPORT void VrlSourceHookDelete(void* host)
{
	delete Instance(host);
}
