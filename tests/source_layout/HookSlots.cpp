// The vtable slot each hook manager of the Source binding patches: the
// engine's slot of the hooked method (a wrong one hooks another method).

#include "SourceHooks.h"

#include <type_traits>

namespace
{
template <class Hook>
struct HookSlot;
template <class Iface, int Slot, class Sig, class Tag>
struct HookSlot<SourceHook::CHook<Iface, Slot, Sig, Tag>> : std::integral_constant<int, Slot>
{
};
} // namespace

static_assert(HookSlot<CPutInHook>::value == 4, "IServerGameClients::ClientPutInServer");
static_assert(HookSlot<CClientCommandHook>::value == 5, "IServerGameClients::ClientCommand");
static_assert(HookSlot<CDisconnectHook>::value == 3, "IServerGameClients::ClientDisconnect");
static_assert(HookSlot<CGameFrameHook>::value == 4, "IServerGameDLL::GameFrame");
static_assert(HookSlot<CServerActivateHook>::value == 3, "IServerGameDLL::ServerActivate");
static_assert(HookSlot<CCvarAnswerHook>::value == 17, "IServerPluginCallbacks::OnQueryCvarValueFinished");
static_assert(HookSlot<CSetTransmitHook>::value == 20, "CBaseEntity::SetTransmit");
