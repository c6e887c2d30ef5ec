// The Source records must put every field at the engine's byte offset and
// every interface method in the engine's vtable slot; a slip shifts every
// later call. Offsets are checked at compile time, slots in tables at run
// time so that a failure names the method.

#include "Bitbuf.h"
#include "Command.h"
#include "Convar.h"
#include "VtableSlots.h"
#include "source_api.h"

#include <gtest/gtest.h>

#include <vector>

#ifndef __i386__
#error "the Source layout is that of 32-bit x86"
#endif

// The message joins the type and member names, so a failed build says which field moved. It serves
// the plain records; classes with virtual functions are measured on an object through OffsetIn.
#define AT(type, member, offset) static_assert(offsetof(type, member) == offset, #type "::" #member)

AT(CGlobalVars, realtime, 0);
AT(CGlobalVars, framecount, 4);
AT(CGlobalVars, curtime, 12);
AT(CGlobalVars, maxClients, 20);
AT(CGlobalVars, pSaveData, 44);
AT(CGlobalVars, mapname, 60);
AT(CGlobalVars, maxEntities, 80);
// The size closes the record: the last field starts at 80 and takes 4 bytes. Without this line a
// field added at the end would pass all the offset checks.
static_assert(sizeof(CGlobalVars) == 84, "CGlobalVars");

AT(edict_t, m_fStateFlags, 0);
AT(edict_t, m_NetworkSerialNumber, 4);
AT(edict_t, m_pNetworkable, 8);
AT(edict_t, m_pUnk, 12);
AT(edict_t, freetime, 16);
// Five fields of 4 bytes each. The size matters as much as the offsets, because stepping from one
// edict to the next in an array multiplies the index by it: edict 3 starts at byte 60.
static_assert(sizeof(edict_t) == 20, "edict_t");
static_assert(FL_EDICT_FULL == 4 && FL_EDICT_FREE == 2, "edict flags");

AT(CCheckTransmitInfo, m_pClientEnt, 0);
AT(CCheckTransmitInfo, m_PVS, 4);
// The distance to the previous field fixes the length of the array between them: 8196 - 4 leaves
// 8192 bytes for m_PVS. In the same way m_Areas has 8244 - 8212 = 32 bytes and m_AreaFloodNums has
// 8500 - 8244 = 256.
AT(CCheckTransmitInfo, m_nPVSSize, 8196);
AT(CCheckTransmitInfo, m_pTransmitEdict, 8200);
AT(CCheckTransmitInfo, m_pTransmitAlways, 8204);
AT(CCheckTransmitInfo, m_AreasNetworked, 8208);
AT(CCheckTransmitInfo, m_Areas, 8212);
AT(CCheckTransmitInfo, m_AreaFloodNums, 8244);
AT(CCheckTransmitInfo, m_nMapAreas, 8500);
static_assert(sizeof(CCheckTransmitInfo) == 8504, "CCheckTransmitInfo");
// Holds only while MAX_EDICTS is a multiple of 8 and the set carries nothing but its bits; a table
// pointer or a counter in it would make it larger.
static_assert(sizeof(CTransmitEdicts) == MAX_EDICTS / 8, "one bit per edict");

// Three floats take 12 bytes, and the alignment of 16 pads them to 16. That is why the four
// vectors of Ray_t below start at 0, 16, 32 and 48.
static_assert(sizeof(VectorAligned) == 16 && alignof(VectorAligned) == 16, "VectorAligned");
AT(Ray_t, m_Start, 0);
AT(Ray_t, m_Delta, 16);
AT(Ray_t, m_StartOffset, 32);
AT(Ray_t, m_Extents, 48);
AT(Ray_t, m_IsRay, 64);
AT(Ray_t, m_IsSwept, 65);
// The two flags end at byte 66, and the alignment rounds the size up to the next multiple of 16,
// which is 80.
static_assert(sizeof(Ray_t) == 80 && alignof(Ray_t) == 16, "Ray_t");

AT(trace_t, startpos, 0);
AT(trace_t, endpos, 12);
// The plane lies in the record by value, so its 20 bytes decide where fraction starts: 24 + 20 =
// 44. The surface does the same further down, 60 + 8 = 68 for hitgroup.
AT(trace_t, plane, 24);
AT(trace_t, fraction, 44);
AT(trace_t, contents, 48);
// Two bytes wide, as allsolid follows at 54. With startsolid at 55 the three fill one group of 4
// bytes, and fractionleftsolid starts at 56 without padding.
AT(trace_t, dispFlags, 52);
AT(trace_t, allsolid, 54);
AT(trace_t, startsolid, 55);
AT(trace_t, fractionleftsolid, 56);
AT(trace_t, surface, 60);
AT(trace_t, hitgroup, 68);
AT(trace_t, physicsbone, 72);
AT(trace_t, m_pEnt, 76);
AT(trace_t, hitbox, 80);
// These two are checked beside trace_t because a change in either size shifts the fields that
// follow it there.
static_assert(sizeof(cplane_t) == 20 && sizeof(csurface_t) == 8, "plane and surface");
static_assert(sizeof(trace_t) == 84, "trace_t");

AT(ServerClass, m_pNetworkName, 0);
AT(ServerClass, m_pTable, 4);
AT(ServerClass, m_pNext, 8);
AT(ServerClass, m_ClassID, 12);
AT(ServerClass, m_InstanceBaselineIndex, 16);
// Five fields of 4 bytes. The records form a chain through m_pNext, so a wrong offset there would
// send a walk over the classes to a wrong address.
static_assert(sizeof(ServerClass) == 20, "ServerClass");
AT(SendTable, m_pProps, 0);
AT(SendTable, m_nProps, 4);
AT(SendTable, m_pNetTableName, 8);
AT(SendTable, m_pPrecalc, 12);
AT(SendTable, m_Flags, 16);
// Also 20 bytes, with m_Flags starting at 16. The properties are reached through m_pProps and
// counted by m_nProps; they are not stored in the table itself.
static_assert(sizeof(SendTable) == 20, "SendTable");

AT(CCommand, m_nArgc, 0);
AT(CCommand, m_nArgv0Size, 4);
AT(CCommand, m_pArgSBuffer, 8);
// The offsets follow from the limits checked further down: 8 + 512 is 520 for the second buffer,
// 520 + 512 is 1032 for the argument pointers, and 64 pointers of 4 bytes end at 1288, the size
// below.
AT(CCommand, m_pArgvBuffer, 520);
AT(CCommand, m_ppArgv, 1032);
static_assert(sizeof(CCommand) == 1288, "CCommand");

AT(bf_write, m_pData, 0);
AT(bf_write, m_nDataBytes, 4);
AT(bf_write, m_nDataBits, 8);
AT(bf_write, m_iCurBit, 12);
AT(bf_write, m_bOverflow, 16);
AT(bf_write, m_bAssertOnOverflow, 17);
// The two flags before it take bytes 16 and 17; two bytes of padding bring the pointer to a
// multiple of 4.
AT(bf_write, m_pDebugName, 20);
static_assert(sizeof(bf_write) == 24, "bf_write");

// Only the sizes are checked here, since these classes have virtual functions; their fields are
// measured at run time below. ConCommand adds 12 bytes to the 24 of its base, and ConVar adds 48.
static_assert(sizeof(ConCommandBase) == 24, "ConCommandBase");
static_assert(sizeof(ConCommand) == 36, "ConCommand");
static_assert(sizeof(ConVar) == 72, "ConVar");
static_assert(sizeof(SendProp) == 80, "SendProp");

// The sum of the five contents bits checked further down: 0x1 + 0x2 + 0x8 is 0xB, and 0x4000 and
// 0x2000000 complete it.
static_assert(MASK_SOLID == 0x200400B, "solid mask");
// 0x4, 0x100 and 0x2000 together. As the three share no bit, the result is the same as their sum.
static_assert((FCVAR_GAMEDLL | FCVAR_NOTIFY | FCVAR_REPLICATED) == 0x2104, "version variable flags");
static_assert(FCVAR_NEVER_AS_STRING == 0x1000, "never as string");
static_assert(PLUGIN_CONTINUE == 0 && PLUGIN_STOP == 2, "plugin results");
static_assert(eQueryCvarValueStatus_ValueIntact == 0 && eQueryCvarValueStatus_CvarNotFound == 1 &&
		eQueryCvarValueStatus_NotACvar == 2 && eQueryCvarValueStatus_CvarProtected == 3,
	"query statuses");
static_assert(IFACE_OK == 0 && IFACE_FAILED == 1, "factory codes");
static_assert(TRACE_EVERYTHING == 0 && FLOW_OUTGOING == 0, "trace type and flow");
// Ties the two constants to each other, so that changing one alone stops the build. With the
// values asserted below it reads 20 + 12 = 32.
static_assert(SRC_ENT_EDICT_OFFSET == SRC_ENT_NETWORK_OFFSET + 12, "the edict pointer sits in the network property");

namespace
{
// One row of a field table: the offset measured on an object, the offset it must have, and the
// name that a failure prints.
struct FieldAt
{
	const char* pszName;
	size_t uOffset;
	size_t uExpected;
};

// Fields of classes with virtual functions: offsetof is not guaranteed for
// them, so they are measured on an object.
template <typename T, typename F>
size_t OffsetIn(const T& object, const F& field)
{
	// The arguments come by reference because the addresses are what counts, and the field must
	// belong to that same object. A bit-field cannot be measured this way: a const reference to
	// one binds to a temporary copy, so the flag bits of a command are checked through its bytes
	// instead.
	return reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&object);
}

// The length is deduced from the array, so a table can grow without a count to keep in step.
// EXPECT_EQ goes on after a failure, which lets one run list each field that has moved.
template <size_t N>
void ExpectFields(const FieldAt (&fields)[N])
{
	for (const FieldAt& field : fields)
		EXPECT_EQ(field.uOffset, field.uExpected) << field.pszName;
}
} // namespace

// The offset of a property's name, its sub-table, its own offset value and its extra data. The
// last one starts at 76 and takes 4 bytes, which agrees with the size of 80 asserted above.
TEST(SourceLayout, SendPropNameAndOffset)
{
	SendProp prop;
	EXPECT_EQ(OffsetIn(prop, prop.m_pVarName), 48u);
	EXPECT_EQ(OffsetIn(prop, prop.m_pDataTable), 68u);
	EXPECT_EQ(OffsetIn(prop, prop.m_Offset), 72u);
	EXPECT_EQ(OffsetIn(prop, prop.m_pExtraData), 76u);
}

TEST(SourceLayout, ConsoleObjectFields)
{
	// ConVar_Register has not run: making them registers nothing.
	ConVar var("vrl_layout_var", "1.5", FCVAR_NOTIFY);
	// The cast gives the null pointer a type, so that the constructor is chosen for this kind of
	// callback; a bare nullptr could fit other callback types as well.
	ConCommand command("vrl_layout_cmd", static_cast<FnCommandCallbackVoid_t>(nullptr));
	// The rows up to m_nFlags are fields of the common base, which ends at byte 24. From there the
	// classes part: a command has its callback at 24, while a variable has the table pointer of
	// its second base, IConVar, and its own fields from 28 on.
	const FieldAt fields[] = {
		{ "m_pNext", OffsetIn(command, command.m_pNext), 4 },
		{ "m_bRegistered", OffsetIn(command, command.m_bRegistered), 8 },
		{ "m_pszName", OffsetIn(command, command.m_pszName), 12 },
		{ "m_pszHelpString", OffsetIn(command, command.m_pszHelpString), 16 },
		{ "m_nFlags", OffsetIn(command, command.m_nFlags), 20 },
		{ "m_fnCommandCallback", OffsetIn(command, command.m_fnCommandCallback), 24 },
		{ "m_fnCompletionCallback", OffsetIn(command, command.m_fnCompletionCallback), 28 },
		{ "IConVar face", static_cast<size_t>(reinterpret_cast<char*>(static_cast<IConVar*>(&var)) - reinterpret_cast<char*>(&var)), 24 },
		{ "m_pParent", OffsetIn(var, var.m_pParent), 28 },
		{ "m_pszDefaultValue", OffsetIn(var, var.m_pszDefaultValue), 32 },
		{ "m_pszString", OffsetIn(var, var.m_pszString), 36 },
		{ "m_StringLength", OffsetIn(var, var.m_StringLength), 40 },
		{ "m_fValue", OffsetIn(var, var.m_fValue), 44 },
		{ "m_nValue", OffsetIn(var, var.m_nValue), 48 },
		{ "m_bHasMin", OffsetIn(var, var.m_bHasMin), 52 },
		{ "m_fMinVal", OffsetIn(var, var.m_fMinVal), 56 },
		{ "m_bHasMax", OffsetIn(var, var.m_bHasMax), 60 },
		{ "m_fMaxVal", OffsetIn(var, var.m_fMaxVal), 64 },
		{ "m_fnChangeCallback", OffsetIn(var, var.m_fnChangeCallback), 68 },
	};
	ExpectFields(fields);
	// The three flag bits share byte 32.
	unsigned char bits[sizeof(ConCommand)];
	// The flags are bit-fields without an address, so one is set and then looked for in a copy of
	// the object's bytes. This only shows that the flags live in byte 32; the CommandFlagBits test
	// tells the three apart.
	command.m_bUsingNewCommandCallback = true;
	memcpy(bits, &command, sizeof(bits));
	EXPECT_NE(bits[32] & 0x7, 0);
	// A variable that has not been registered is its own parent, so code that reads a value
	// through m_pParent works on it as well.
	EXPECT_EQ(var.m_pParent, &var);
}

// The rows stand in no order of slots, as each one is checked alone. In the vtables of GCC and
// Clang a virtual destructor takes two slots, so an interface that declares one first has its next
// method at slot 2, where IGameEvent::GetName and IRecipientFilter::IsReliable are expected.
TEST(SourceLayout, EngineSlots)
{
	const Slot slots[] = {
		SLOT(IVEngineServer, GetPlayerUserId, 15),
		SLOT(IVEngineServer, GetPlayerNetworkIDString, 16),
		SLOT(IVEngineServer, IndexOfEdict, 18),
		SLOT(IVEngineServer, PEntityOfEntIndex, 19),
		SLOT(IVEngineServer, GetPlayerNetInfo, 20),
		SLOT(IVEngineServer, ServerCommand, 36),
		SLOT(IVEngineServer, UserMessageBegin, 43),
		SLOT(IVEngineServer, MessageEnd, 44),
		SLOT(IVEngineServer, ClientPrintf, 45),
		SLOT(IVEngineServer, GetClientConVarValue, 55),
		SLOT(IVEngineServer, GetClientSteamID, 110),
		SLOT(IEngineTrace, TraceRay, 4),
		SLOT(IEngineTrace, GetPointContents, 0),
		SLOT(IEngineTrace, GetPointContents_Collideable, 1),
		SLOT(IEngineTrace, ClipRayToEntity, 2),
		SLOT(IEngineTrace, ClipRayToCollideable, 3),
		SLOT(ITraceFilter, ShouldHitEntity, 0),
		SLOT(ITraceFilter, GetTraceType, 1),
		SLOT(ICvar, AllocateDLLIdentifier, 5),
		SLOT(ICvar, Connect, 0),
		SLOT(ICvar, Disconnect, 1),
		SLOT(ICvar, QueryInterface, 2),
		SLOT(ICvar, Init, 3),
		SLOT(ICvar, Shutdown, 4),
		SLOT(ICvar, GetCommandLineValue, 9),
		SLOT(ICvar, RegisterConCommand, 6),
		SLOT(ICvar, UnregisterConCommand, 7),
		SLOT(ICvar, UnregisterConCommands, 8),
		SLOT(IServerPluginHelpers, StartQueryCvarValue, 2),
		SLOT(IServerPluginHelpers, CreateMessage, 0),
		SLOT(IServerPluginHelpers, ClientCommand, 1),
		SLOT(IGameEventManager2, AddListener, 4),
		SLOT(IGameEventManager2, RemoveListener, 6),
		SLOT(IGameEventManager2, LoadEventsFromFile, 2),
		SLOT(IGameEventManager2, Reset, 3),
		SLOT(IGameEventManager2, FindListener, 5),
		SLOT(IGameEvent, GetName, 2),
		SLOT(IGameEvent, GetInt, 7),
		SLOT(IGameEvent, IsReliable, 3),
		SLOT(IGameEvent, IsLocal, 4),
		SLOT(IGameEvent, IsEmpty, 5),
		SLOT(IGameEvent, GetBool, 6),
		SLOT(IGameEvent, GetFloat, 8),
		SLOT(IGameEvent, GetString, 9),
		SLOT(IGameEventListener2, FireGameEvent, 2),
		SLOT(INetChannelInfo, GetLatency, 9),
		SLOT(INetChannelInfo, GetName, 0),
		SLOT(INetChannelInfo, GetAddress, 1),
		SLOT(INetChannelInfo, GetTime, 2),
		SLOT(INetChannelInfo, GetTimeConnected, 3),
		SLOT(INetChannelInfo, GetBufferSize, 4),
		SLOT(INetChannelInfo, GetDataRate, 5),
		SLOT(INetChannelInfo, IsLoopback, 6),
		SLOT(INetChannelInfo, IsTimingOut, 7),
		SLOT(INetChannelInfo, IsPlayback, 8),
		SLOT(IRecipientFilter, IsReliable, 2),
		SLOT(IRecipientFilter, GetRecipientIndex, 5),
		SLOT(IRecipientFilter, IsInitMessage, 3),
		SLOT(IRecipientFilter, GetRecipientCount, 4),
	};
	ExpectSlots(slots);
	// The four look-ups are overloaded on const, so their address needs a cast to name one of
	// them. They fill slots 10 to 13 of ICvar, after the rows for 0 to 9 above.
	EXPECT_EQ(SlotOf(static_cast<ConVar* (ICvar::*)(const char*)>(&ICvar::FindVar)), 12);
	EXPECT_EQ(SlotOf(static_cast<ConCommandBase* (ICvar::*)(const char*)>(&ICvar::FindCommandBase)), 10);
	EXPECT_EQ(SlotOf(static_cast<const ConCommandBase* (ICvar::*)(const char*) const>(&ICvar::FindCommandBase)), 11);
	EXPECT_EQ(SlotOf(static_cast<const ConVar* (ICvar::*)(const char*) const>(&ICvar::FindVar)), 13);
}

// Derived interfaces go on counting where their base stops: IHandleEntity has 2 and 3,
// IServerUnknown 4 to 6, IServerEntity 7 to 9. A method added to the first would therefore shift
// the other two. IServerNetworkable and ICollideable start again from 0, so a GetBaseEntity is
// slot 6 in one interface and slot 7 in another.
TEST(SourceLayout, GameAndEntitySlots)
{
	const Slot slots[] = {
		SLOT(IServerGameDLL, ServerActivate, 3),
		SLOT(IServerGameDLL, GameFrame, 4),
		SLOT(IServerGameDLL, LevelShutdown, 6),
		SLOT(IServerGameDLL, GetAllServerClasses, 10),
		SLOT(IServerGameDLL, DLLInit, 0),
		SLOT(IServerGameDLL, GameInit, 1),
		SLOT(IServerGameDLL, LevelInit, 2),
		SLOT(IServerGameDLL, PreClientUpdate, 5),
		SLOT(IServerGameDLL, GameShutdown, 7),
		SLOT(IServerGameDLL, DLLShutdown, 8),
		SLOT(IServerGameDLL, GetTickInterval, 9),
		SLOT(IServerGameClients, ClientDisconnect, 3),
		SLOT(IServerGameClients, ClientPutInServer, 4),
		SLOT(IServerGameClients, ClientCommand, 5),
		SLOT(IServerGameClients, GetPlayerLimits, 0),
		SLOT(IServerGameClients, ClientConnect, 1),
		SLOT(IServerGameClients, ClientActive, 2),
		SLOT(IServerGameEnts, EdictToBaseEntity, 6),
		SLOT(IServerGameEnts, CheckTransmit, 7),
		SLOT(IServerGameEnts, SetDebugEdictBase, 2),
		SLOT(IServerGameEnts, MarkEntitiesAsTouching, 3),
		SLOT(IServerGameEnts, FreeContainingEntity, 4),
		SLOT(IServerGameEnts, BaseEntityToEdict, 5),
		SLOT(IPlayerInfoManager, GetPlayerInfo, 0),
		SLOT(IPlayerInfoManager, GetGlobalVars, 1),
		SLOT(IPlayerInfo, GetTeamIndex, 3),
		SLOT(IPlayerInfo, IsHLTV, 9),
		SLOT(IPlayerInfo, IsFakeClient, 11),
		SLOT(IPlayerInfo, GetHealth, 21),
		SLOT(IPlayerInfo, IsReplay, 24),
		SLOT(IPlayerInfo, GetName, 0),
		SLOT(IPlayerInfo, GetUserID, 1),
		SLOT(IPlayerInfo, GetNetworkIDString, 2),
		SLOT(IPlayerInfo, ChangeTeam, 4),
		SLOT(IPlayerInfo, GetFragCount, 5),
		SLOT(IPlayerInfo, GetDeathCount, 6),
		SLOT(IPlayerInfo, IsConnected, 7),
		SLOT(IPlayerInfo, GetArmorValue, 8),
		SLOT(IPlayerInfo, IsPlayer, 10),
		SLOT(IPlayerInfo, IsDead, 12),
		SLOT(IPlayerInfo, IsInAVehicle, 13),
		SLOT(IPlayerInfo, IsObserver, 14),
		SLOT(IPlayerInfo, GetAbsOrigin, 15),
		SLOT(IPlayerInfo, GetAbsAngles, 16),
		SLOT(IPlayerInfo, GetPlayerMins, 17),
		SLOT(IPlayerInfo, GetPlayerMaxs, 18),
		SLOT(IPlayerInfo, GetWeaponName, 19),
		SLOT(IPlayerInfo, GetModelName, 20),
		SLOT(IPlayerInfo, GetMaxHealth, 22),
		SLOT(IPlayerInfo, Slot_GetLastUserCommand, 23),
		SLOT(IHandleEntity, SetRefEHandle, 2),
		SLOT(IHandleEntity, GetRefEHandle, 3),
		SLOT(IServerUnknown, GetCollideable, 4),
		SLOT(IServerUnknown, GetNetworkable, 5),
		SLOT(IServerUnknown, GetBaseEntity, 6),
		SLOT(IServerEntity, GetModelIndex, 7),
		SLOT(IServerEntity, GetModelName, 8),
		SLOT(IServerEntity, SetModelIndex, 9),
		SLOT(IServerNetworkable, GetBaseEntity, 7),
		SLOT(IServerNetworkable, GetPVSInfo, 8),
		SLOT(IServerNetworkable, GetEntityHandle, 0),
		SLOT(IServerNetworkable, GetServerClass, 1),
		SLOT(IServerNetworkable, GetEdict, 2),
		SLOT(IServerNetworkable, GetClassName, 3),
		SLOT(IServerNetworkable, Release, 4),
		SLOT(IServerNetworkable, AreaNum, 5),
		SLOT(IServerNetworkable, GetBaseNetworkable, 6),
		SLOT(ICollideable, GetEntityHandle, 0),
		SLOT(ICollideable, OBBMins, 1),
		SLOT(ICollideable, OBBMaxs, 2),
		SLOT(ICollideable, WorldSpaceTriggerBounds, 3),
		SLOT(ICollideable, TestCollision, 4),
		SLOT(ICollideable, TestHitboxes, 5),
	};
	ExpectSlots(slots);
}

TEST(SourceLayout, PluginAndHostSlots)
{
	using namespace SourceMM;
	// The same method name can have a different slot in each interface: Load is 0 for
	// IServerPluginCallbacks and 3 for ISmmPlugin, so rows must not be copied between them. Slots
	// 1 and 2 of ISmmPlugin have no row, but GetApiVersion at 0 and Load at 3 fix that exactly two
	// lie between.
	const Slot slots[] = {
		SLOT(IServerPluginCallbacks, Load, 0),
		SLOT(IServerPluginCallbacks, Unload, 1),
		SLOT(IServerPluginCallbacks, GetPluginDescription, 4),
		SLOT(IServerPluginCallbacks, LevelInit, 5),
		SLOT(IServerPluginCallbacks, ServerActivate, 6),
		SLOT(IServerPluginCallbacks, GameFrame, 7),
		SLOT(IServerPluginCallbacks, LevelShutdown, 8),
		SLOT(IServerPluginCallbacks, ClientDisconnect, 10),
		SLOT(IServerPluginCallbacks, ClientPutInServer, 11),
		SLOT(IServerPluginCallbacks, ClientConnect, 14),
		SLOT(IServerPluginCallbacks, ClientCommand, 15),
		SLOT(IServerPluginCallbacks, NetworkIDValidated, 16),
		SLOT(IServerPluginCallbacks, OnQueryCvarValueFinished, 17),
		SLOT(IServerPluginCallbacks, Pause, 2),
		SLOT(IServerPluginCallbacks, UnPause, 3),
		SLOT(IServerPluginCallbacks, ClientActive, 9),
		SLOT(IServerPluginCallbacks, SetCommandClient, 12),
		SLOT(IServerPluginCallbacks, ClientSettingsChanged, 13),
		SLOT(ISmmPlugin, GetApiVersion, 0),
		SLOT(ISmmPlugin, Load, 3),
		SLOT(ISmmPlugin, QueryRunning, 5),
		SLOT(ISmmPlugin, Unload, 6),
		SLOT(ISmmPlugin, Unpause, 8),
		SLOT(ISmmPlugin, GetAuthor, 9),
		SLOT(ISmmPlugin, GetLogTag, 16),
		SLOT(ISmmPlugin, AllPluginsLoaded, 4),
		SLOT(ISmmPlugin, Pause, 7),
		SLOT(ISmmPlugin, GetName, 10),
		SLOT(ISmmPlugin, GetDescription, 11),
		SLOT(ISmmPlugin, GetURL, 12),
		SLOT(ISmmPlugin, GetLicense, 13),
		SLOT(ISmmPlugin, GetVersion, 14),
		SLOT(ISmmPlugin, GetDate, 15),
		SLOT(IMetamodListener, OnLevelInit, 4),
		SLOT(IMetamodListener, OnVSPListening, 11),
		SLOT(IMetamodListener, OnUnlinkConCommandBase, 12),
		SLOT(IMetamodListener, OnPluginLoad, 0),
		SLOT(IMetamodListener, OnPluginUnload, 1),
		SLOT(IMetamodListener, OnPluginPause, 2),
		SLOT(IMetamodListener, OnPluginUnpause, 3),
		SLOT(IMetamodListener, OnLevelShutdown, 5),
		SLOT(IMetamodListener, OnEngineQuery, 6),
		SLOT(IMetamodListener, OnPhysicsQuery, 7),
		SLOT(IMetamodListener, OnFileSystemQuery, 8),
		SLOT(IMetamodListener, OnGameDLLQuery, 9),
		SLOT(IMetamodListener, OnMetamodQuery, 10),
		SLOT(ISmmAPI, LogMsg, 0),
		SLOT(ISmmAPI, GetEngineFactory, 1),
		SLOT(ISmmAPI, GetServerFactory, 4),
		SLOT(ISmmAPI, GetCGlobals, 5),
		SLOT(ISmmAPI, RegisterConCommandBase, 6),
		SLOT(ISmmAPI, AddListener, 12),
		SLOT(ISmmAPI, MetaFactory, 13),
		SLOT(ISmmAPI, VInterfaceMatch, 19),
		SLOT(ISmmAPI, EnableVSPListener, 20),
		SLOT(ISmmAPI, GetVSPInfo, 27),
		SLOT(ISmmAPI, Format, 28),
		SLOT(ISmmAPI, FormatArgs, 29),
		SLOT(ISmmAPI, GetPhysicsFactory, 2),
		SLOT(ISmmAPI, GetFileSystemFactory, 3),
		SLOT(ISmmAPI, UnregisterConCommandBase, 7),
		SLOT(ISmmAPI, ConPrint, 8),
		SLOT(ISmmAPI, ConPrintf, 9),
		SLOT(ISmmAPI, GetApiVersions, 10),
		SLOT(ISmmAPI, GetShVersions, 11),
		SLOT(ISmmAPI, FormatIface, 14),
		SLOT(ISmmAPI, InterfaceSearch, 15),
		SLOT(ISmmAPI, GetBaseDir, 16),
		SLOT(ISmmAPI, PathFormat, 17),
		SLOT(ISmmAPI, ClientConPrintf, 18),
		SLOT(ISmmAPI, GetGameDLLVersion, 21),
		SLOT(ISmmAPI, GetUserMessageCount, 22),
		SLOT(ISmmAPI, FindUserMessage, 23),
		SLOT(ISmmAPI, GetUserMessage, 24),
		SLOT(ISmmAPI, GetVSPVersion, 25),
		SLOT(ISmmAPI, GetSourceEngineBuild, 26),
	};
	ExpectSlots(slots);
}

// An override keeps the slot of the method it replaces, so IsCommand must be 2 in ConCommandBase,
// ConCommand and ConVar alike. A changed signature would make it a new method with a new slot, and
// the row of the derived class would then fail. Slots 9 and 10 are protected and are checked
// through the probes further down.
TEST(SourceLayout, ConsoleSlots)
{
	const Slot slots[] = {
		SLOT(ConCommandBase, IsCommand, 2),
		SLOT(ConCommandBase, IsFlagSet, 3),
		SLOT(ConCommandBase, AddFlags, 4),
		SLOT(ConCommandBase, GetName, 5),
		SLOT(ConCommandBase, GetHelpText, 6),
		SLOT(ConCommandBase, IsRegistered, 7),
		SLOT(ConCommandBase, GetDLLIdentifier, 8),
		SLOT(ConCommand, AutoCompleteSuggest, 11),
		SLOT(ConCommand, CanAutoComplete, 12),
		SLOT(ConCommand, Dispatch, 13),
		SLOT(ConVar, IsFlagSet, 3),
		SLOT(ConVar, GetName, 5),
		SLOT(IConCommandBaseAccessor, RegisterConCommandBase, 0),
		SLOT(IConVar, GetName, 3),
		SLOT(IConVar, IsFlagSet, 4),
		SLOT(ConCommand, IsCommand, 2),
		SLOT(ConVar, IsCommand, 2),
		SLOT(ConVar, AddFlags, 4),
		SLOT(ConVar, GetHelpText, 6),
		SLOT(ConVar, IsRegistered, 7),
		SLOT(ConVar, GetDLLIdentifier, 8),
	};
	ExpectSlots(slots);
	// SetValue has three overloads that differ only in the parameter. Their order is text, float,
	// int, and swapping two of them would have a float read as an int.
	EXPECT_EQ(SlotOf(static_cast<void (ConVar::*)(const char*)>(&ConVar::SetValue)), 11);
	EXPECT_EQ(SlotOf(static_cast<void (ConVar::*)(float)>(&ConVar::SetValue)), 12);
	EXPECT_EQ(SlotOf(static_cast<void (ConVar::*)(int)>(&ConVar::SetValue)), 13);
	// The same three methods seen through IConVar, whose table is a separate one and starts at 0.
	// The order is the same, so slots 11 to 13 of ConVar answer to 0 to 2 here.
	EXPECT_EQ(SlotOf(static_cast<void (IConVar::*)(const char*)>(&IConVar::SetValue)), 0);
	EXPECT_EQ(SlotOf(static_cast<void (IConVar::*)(int)>(&IConVar::SetValue)), 2);
	EXPECT_EQ(SlotOf(static_cast<void (IConVar::*)(float)>(&IConVar::SetValue)), 1);
}

// The remaining fields, sizes and constants, written from the engine's own
// values rather than from our headers.
AT(CGlobalVars, absoluteframetime, 8);
AT(CGlobalVars, frametime, 16);
AT(CGlobalVars, tickcount, 24);
AT(CGlobalVars, interval_per_tick, 28);
AT(CGlobalVars, interpolation_amount, 32);
AT(CGlobalVars, simTicksThisFrame, 36);
AT(CGlobalVars, network_protocol, 40);
// A single byte followed by three bytes of padding, as the next field starts at 52.
AT(CGlobalVars, m_bClient, 48);
AT(CGlobalVars, nTimestampNetworkingBase, 52);
AT(CGlobalVars, nTimestampRandomizeWindow, 56);
AT(CGlobalVars, mapversion, 64);
AT(CGlobalVars, startspot, 68);
AT(CGlobalVars, eLoadType, 72);
// Four flags of one byte each fill 76 to 79 and lead without padding to maxEntities at 80. Making
// one of them an int would move the rest.
AT(CGlobalVars, bMapLoadFailed, 76);
AT(CGlobalVars, deathmatch, 77);
AT(CGlobalVars, coop, 78);
AT(CGlobalVars, teamplay, 79);

// The normal takes 12 bytes and dist 4; type and signbits are single bytes at 16 and 17, and two
// more bytes complete the size of 20 asserted above.
AT(cplane_t, normal, 0);
AT(cplane_t, dist, 12);
AT(cplane_t, type, 16);
AT(cplane_t, signbits, 17);
AT(csurface_t, name, 0);
// The name pointer takes 4 bytes, and the two fields after it are 2 bytes wide each, which gives
// the 8 bytes that trace_t counts on.
AT(csurface_t, surfaceProps, 4);
AT(csurface_t, flags, 6);

// No padding and no table pointer is allowed here: trace_t places endpos at 12, right behind
// startpos.
static_assert(sizeof(Vector) == 12 && sizeof(QAngle) == 12, "Vector");
static_assert(sizeof(CSteamID) == 8, "a 64-bit account id");
static_assert(sizeof(CBaseEntityHandle) == 4 && sizeof(string_t) == 4, "handle and game text");
// These limits set the size of CCommand: two buffers of 512 bytes and 64 argument pointers.
// Raising one of them would move the fields behind it and break the offsets asserted above.
static_assert(CCommand::COMMAND_MAX_ARGC == 64 && CCommand::COMMAND_MAX_LENGTH == 512, "command limits");

// Each state is a bit of its own, so that an edict can carry several at once: full and changed
// together are 5. Code has to test the bit and not compare the whole value.
static_assert(FL_EDICT_CHANGED == 1 && FL_EDICT_FREE == 2 && FL_EDICT_FULL == 4 && FL_EDICT_ALWAYS == 8 &&
		FL_EDICT_DONTSEND == 16 && FL_EDICT_PVSCHECK == 32,
	"edict state flags");
// The five bits that make up MASK_SOLID. The mask is asserted as a finished number above, so a
// mistake in one bit shows up here under its own group.
static_assert(CONTENTS_SOLID == 0x1 && CONTENTS_WINDOW == 0x2 && CONTENTS_GRATE == 0x8 &&
		CONTENTS_MOVEABLE == 0x4000 && CONTENTS_MONSTER == 0x2000000,
	"contents bits");
static_assert(FCVAR_GAMEDLL == 0x4 && FCVAR_NOTIFY == 0x100 && FCVAR_REPLICATED == 0x2000, "variable flags");
static_assert(PLUGIN_OVERRIDE == 1, "plugin results");
// The value is negative so that it cannot be mistaken for a cookie counted up from 0.
static_assert(InvalidQueryCvarCookie == -1, "the cookie of a query not sent");
static_assert(TRACE_WORLD_ONLY == 1 && TRACE_ENTITIES_ONLY == 2 && TRACE_EVERYTHING_FILTER_PROPS == 3, "trace types");
static_assert(FLOW_INCOMING == 1, "flows");
static_assert(TEAM_UNASSIGNED == 0 && TEAM_SPECTATOR == 1, "teams");
static_assert(OBS_MODE_CHASE == 5 && SOLID_BBOX == 2, "observer mode and solid type");
static_assert(SRC_USERMSG_SAYTEXT == 3, "the chat user message");
static_assert(DPT_Int == 0 && DPT_Float == 1 && DPT_Vector == 2 && DPT_VectorXY == 3 && DPT_String == 4 &&
		DPT_Array == 5 && DPT_DataTable == 6,
	"property types of this engine line");
static_assert(METAMOD_PLAPI_VERSION == 15, "plugin API version");

// The game build's entity object: fields by byte offset, and its slots.
static_assert(SRC_ENT_NETWORK_OFFSET == 20, "network property");
// 12 bytes into the network property at 20. The relation between the two is asserted above, the
// value here.
static_assert(SRC_ENT_EDICT_OFFSET == 32, "edict pointer");
static_assert(SRC_ENT_CLASSNAME_OFFSET == 100, "class name");
static_assert(SRC_ENT_SOLID_OFFSET == 326, "solid type");
static_assert(SRC_ENT_TEAM_OFFSET == 460, "team number");
static_assert(SRC_ENT_VELOCITY_OFFSET == 496, "velocity");
static_assert(SRC_ENT_ORIGIN_OFFSET == 600, "origin");
static_assert(SRC_ENT_OBSERVER_TARGET_OFFSET == 652, "player watched");
static_assert(SRC_ENT_OBSERVER_MODE_OFFSET == 668, "observer mode");
// The same slot that HookSlots.cpp expects CSetTransmitHook to patch; the two must change
// together.
static_assert(SRC_ENT_SLOT_SETTRANSMIT == 20, "SetTransmit");
static_assert(SRC_ENT_SLOT_EYEPOSITION == 128, "EyePosition");

// An interface is asked for by its exact text, and the number at the end stands for one layout of
// its methods. A text that differs in one digit finds either nothing or an interface with other
// slots, so these must agree with the slot tables in this file.
TEST(SourceLayout, VersionTexts)
{
	struct Text
	{
		const char* pszOurs;
		const char* pszEngine;
	};
	// Our macro on the left, the expected text written out on the right. Using the macro on both
	// sides would compare it with itself and prove nothing.
	const Text texts[] = {
		{ INTERFACEVERSION_VENGINESERVER, "VEngineServer021" },
		{ INTERFACEVERSION_SERVERGAMEDLL, "ServerGameDLL005" },
		{ INTERFACEVERSION_SERVERGAMECLIENTS, "ServerGameClients003" },
		{ INTERFACEVERSION_SERVERGAMEENTS, "ServerGameEnts001" },
		{ INTERFACEVERSION_ENGINETRACE_SERVER, "EngineTraceServer003" },
		{ CVAR_INTERFACE_VERSION, "VEngineCvar004" },
		{ INTERFACEVERSION_ISERVERPLUGINHELPERS, "ISERVERPLUGINHELPERS001" },
		{ INTERFACEVERSION_ISERVERPLUGINCALLBACKS, "ISERVERPLUGINCALLBACKS002" },
		{ INTERFACEVERSION_GAMEEVENTSMANAGER2, "GAMEEVENTSMANAGER002" },
		{ INTERFACEVERSION_PLAYERINFOMANAGER, "PlayerInfoManager002" },
		{ METAMOD_PLAPI_NAME, "ISmmPlugin" },
		{ MMIFACE_SOURCEHOOK, "ISourceHook" },
	};
	for (const Text& text : texts)
		EXPECT_STREQ(text.pszOurs, text.pszEngine);
}

// The 19 fields follow each other in steps of 4 bytes from 4 to 76, after the table pointer at 0.
// There is no padding, so a field left out or made wider moves all those after it, and the first
// failing row points to the place.
TEST(SourceLayout, SendPropEveryField)
{
	SendProp prop;
	const FieldAt fields[] = {
		{ "m_pMatchingRecvProp", OffsetIn(prop, prop.m_pMatchingRecvProp), 4 },
		{ "m_Type", OffsetIn(prop, prop.m_Type), 8 },
		{ "m_nBits", OffsetIn(prop, prop.m_nBits), 12 },
		{ "m_fLowValue", OffsetIn(prop, prop.m_fLowValue), 16 },
		{ "m_fHighValue", OffsetIn(prop, prop.m_fHighValue), 20 },
		{ "m_pArrayProp", OffsetIn(prop, prop.m_pArrayProp), 24 },
		{ "m_ArrayLengthProxy", OffsetIn(prop, prop.m_ArrayLengthProxy), 28 },
		{ "m_nElements", OffsetIn(prop, prop.m_nElements), 32 },
		{ "m_ElementStride", OffsetIn(prop, prop.m_ElementStride), 36 },
		{ "m_pExcludeDTName", OffsetIn(prop, prop.m_pExcludeDTName), 40 },
		{ "m_pUnknown", OffsetIn(prop, prop.m_pUnknown), 44 },
		{ "m_pVarName", OffsetIn(prop, prop.m_pVarName), 48 },
		{ "m_fHighLowMul", OffsetIn(prop, prop.m_fHighLowMul), 52 },
		{ "m_Flags", OffsetIn(prop, prop.m_Flags), 56 },
		{ "m_ProxyFn", OffsetIn(prop, prop.m_ProxyFn), 60 },
		{ "m_DataTableProxyFn", OffsetIn(prop, prop.m_DataTableProxyFn), 64 },
		{ "m_pDataTable", OffsetIn(prop, prop.m_pDataTable), 68 },
		{ "m_Offset", OffsetIn(prop, prop.m_Offset), 72 },
		{ "m_pExtraData", OffsetIn(prop, prop.m_pExtraData), 76 },
	};
	ExpectFields(fields);
}

// Byte 32 of a command: has completion, new-style callback, callback
// interface, from the lowest bit up.
TEST(SourceLayout, CommandFlagBits)
{
	// The flag is set through a function because C++ has no pointer to a bit-field. Lambdas
	// without captures convert to the plain function pointer, so each row can carry its own.
	struct Bit
	{
		const char* pszName;
		void (*Set)(ConCommand& command);
		int iExpected;
	};
	// The first row sets nothing and must read 0, which shows that the bits seen in the other rows
	// come from their own setter.
	const Bit bitCases[] = {
		{ "none", [](ConCommand&) {}, 0x0 },
		{ "has completion", [](ConCommand& c) { c.m_bHasCompletionCallback = true; }, 0x1 },
		{ "new-style callback", [](ConCommand& c) { c.m_bUsingNewCommandCallback = true; }, 0x2 },
		{ "callback interface", [](ConCommand& c) { c.m_bUsingCommandCallbackInterface = true; }, 0x4 },
	};
	for (const Bit& bit : bitCases)
	{
		// A new object for each row, so that a flag set in one case cannot carry over into the
		// next.
		ConCommand command("vrl_layout_bits", static_cast<FnCommandCallbackVoid_t>(nullptr));
		// The constructor may have set some of the flags for the callback it was given; clearing
		// all three leaves only the bit under test.
		command.m_bHasCompletionCallback = false;
		command.m_bUsingNewCommandCallback = false;
		command.m_bUsingCommandCallbackInterface = false;
		bit.Set(command);
		unsigned char bytes[sizeof(ConCommand)];
		memcpy(bytes, &command, sizeof(bytes));
		// The mask keeps the three lowest bits. The other five bits of the byte belong to no flag,
		// and their content must not decide the result.
		EXPECT_EQ(bytes[32] & 0x7, bit.iExpected) << bit.pszName;
	}
}

// Slots 0 to 110 without a gap. EngineSlots checks a selection of the same interface, where two
// neighbours without rows could change places unnoticed; here such a swap gives two failures. A
// method must be declared in the header at the position its row gives, because the compiler
// numbers virtual functions in the order of declaration.
TEST(SourceLayout, EngineServerEverySlot)
{
	const Slot slots[] = {
		SLOT(IVEngineServer, Slot_ChangeLevel, 0),
		SLOT(IVEngineServer, Slot_IsMapValid, 1),
		SLOT(IVEngineServer, Slot_IsDedicatedServer, 2),
		SLOT(IVEngineServer, Slot_IsInEditMode, 3),
		SLOT(IVEngineServer, Slot_PrecacheModel, 4),
		SLOT(IVEngineServer, Slot_PrecacheSentenceFile, 5),
		SLOT(IVEngineServer, Slot_PrecacheDecal, 6),
		SLOT(IVEngineServer, Slot_PrecacheGeneric, 7),
		SLOT(IVEngineServer, Slot_IsModelPrecached, 8),
		SLOT(IVEngineServer, Slot_IsDecalPrecached, 9),
		SLOT(IVEngineServer, Slot_IsGenericPrecached, 10),
		SLOT(IVEngineServer, Slot_GetClusterForOrigin, 11),
		SLOT(IVEngineServer, Slot_GetPVSForCluster, 12),
		SLOT(IVEngineServer, Slot_CheckOriginInPVS, 13),
		SLOT(IVEngineServer, Slot_CheckBoxInPVS, 14),
		SLOT(IVEngineServer, GetPlayerUserId, 15),
		SLOT(IVEngineServer, GetPlayerNetworkIDString, 16),
		SLOT(IVEngineServer, Slot_GetEntityCount, 17),
		SLOT(IVEngineServer, IndexOfEdict, 18),
		SLOT(IVEngineServer, PEntityOfEntIndex, 19),
		SLOT(IVEngineServer, GetPlayerNetInfo, 20),
		SLOT(IVEngineServer, Slot_CreateEdict, 21),
		SLOT(IVEngineServer, Slot_RemoveEdict, 22),
		SLOT(IVEngineServer, Slot_PvAllocEntPrivateData, 23),
		SLOT(IVEngineServer, Slot_FreeEntPrivateData, 24),
		SLOT(IVEngineServer, Slot_SaveAllocMemory, 25),
		SLOT(IVEngineServer, Slot_SaveFreeMemory, 26),
		SLOT(IVEngineServer, Slot_EmitAmbientSound, 27),
		SLOT(IVEngineServer, Slot_FadeClientVolume, 28),
		SLOT(IVEngineServer, Slot_SentenceGroupPick, 29),
		SLOT(IVEngineServer, Slot_SentenceGroupPickSequential, 30),
		SLOT(IVEngineServer, Slot_SentenceIndexFromName, 31),
		SLOT(IVEngineServer, Slot_SentenceNameFromIndex, 32),
		SLOT(IVEngineServer, Slot_SentenceGroupIndexFromName, 33),
		SLOT(IVEngineServer, Slot_SentenceGroupNameFromIndex, 34),
		SLOT(IVEngineServer, Slot_SentenceLength, 35),
		SLOT(IVEngineServer, ServerCommand, 36),
		SLOT(IVEngineServer, Slot_ServerExecute, 37),
		SLOT(IVEngineServer, Slot_ClientCommand, 38),
		SLOT(IVEngineServer, Slot_LightStyle, 39),
		SLOT(IVEngineServer, Slot_StaticDecal, 40),
		SLOT(IVEngineServer, Slot_Message_DetermineMulticastRecipients, 41),
		SLOT(IVEngineServer, Slot_EntityMessageBegin, 42),
		SLOT(IVEngineServer, UserMessageBegin, 43),
		SLOT(IVEngineServer, MessageEnd, 44),
		SLOT(IVEngineServer, ClientPrintf, 45),
		SLOT(IVEngineServer, Slot_Con_NPrintf, 46),
		SLOT(IVEngineServer, Slot_Con_NXPrintf, 47),
		SLOT(IVEngineServer, Slot_SetView, 48),
		SLOT(IVEngineServer, Slot_Time, 49),
		SLOT(IVEngineServer, Slot_CrosshairAngle, 50),
		SLOT(IVEngineServer, Slot_GetGameDir, 51),
		SLOT(IVEngineServer, Slot_CompareFileTime, 52),
		SLOT(IVEngineServer, Slot_LockNetworkStringTables, 53),
		SLOT(IVEngineServer, Slot_CreateFakeClient, 54),
		SLOT(IVEngineServer, GetClientConVarValue, 55),
		SLOT(IVEngineServer, Slot_ParseFile, 56),
		SLOT(IVEngineServer, Slot_CopyFile, 57),
		SLOT(IVEngineServer, Slot_ResetPVS, 58),
		SLOT(IVEngineServer, Slot_AddOriginToPVS, 59),
		SLOT(IVEngineServer, Slot_SetAreaPortalState, 60),
		SLOT(IVEngineServer, Slot_PlaybackTempEntity, 61),
		SLOT(IVEngineServer, Slot_CheckHeadnodeVisible, 62),
		SLOT(IVEngineServer, Slot_CheckAreasConnected, 63),
		SLOT(IVEngineServer, Slot_GetArea, 64),
		SLOT(IVEngineServer, Slot_GetAreaBits, 65),
		SLOT(IVEngineServer, Slot_GetAreaPortalPlane, 66),
		SLOT(IVEngineServer, Slot_LoadGameState, 67),
		SLOT(IVEngineServer, Slot_LoadAdjacentEnts, 68),
		SLOT(IVEngineServer, Slot_ClearSaveDir, 69),
		SLOT(IVEngineServer, Slot_GetMapEntitiesString, 70),
		SLOT(IVEngineServer, Slot_TextMessageGet, 71),
		SLOT(IVEngineServer, LogPrint, 72),
		SLOT(IVEngineServer, Slot_BuildEntityClusterList, 73),
		SLOT(IVEngineServer, Slot_SolidMoved, 74),
		SLOT(IVEngineServer, Slot_TriggerMoved, 75),
		SLOT(IVEngineServer, Slot_CreateSpatialPartition, 76),
		SLOT(IVEngineServer, Slot_DestroySpatialPartition, 77),
		SLOT(IVEngineServer, Slot_DrawMapToScratchPad, 78),
		SLOT(IVEngineServer, Slot_GetEntityTransmitBitsForClient, 79),
		SLOT(IVEngineServer, Slot_IsPaused, 80),
		SLOT(IVEngineServer, Slot_ForceExactFile, 81),
		SLOT(IVEngineServer, Slot_ForceModelBounds, 82),
		SLOT(IVEngineServer, Slot_ClearSaveDirAfterClientLoad, 83),
		SLOT(IVEngineServer, Slot_SetFakeClientConVarValue, 84),
		SLOT(IVEngineServer, Slot_ForceSimpleMaterial, 85),
		SLOT(IVEngineServer, Slot_IsInCommentaryMode, 86),
		SLOT(IVEngineServer, Slot_SetAreaPortalStates, 87),
		SLOT(IVEngineServer, Slot_NotifyEdictFlagsChange, 88),
		SLOT(IVEngineServer, Slot_GetPrevCheckTransmitInfo, 89),
		SLOT(IVEngineServer, Slot_GetSharedEdictChangeInfo, 90),
		SLOT(IVEngineServer, Slot_AllowImmediateEdictReuse, 91),
		SLOT(IVEngineServer, Slot_IsInternalBuild, 92),
		SLOT(IVEngineServer, Slot_GetChangeAccessor, 93),
		SLOT(IVEngineServer, Slot_GetMostRecentlyLoadedFileName, 94),
		SLOT(IVEngineServer, Slot_GetSaveFileName, 95),
		SLOT(IVEngineServer, Slot_MultiplayerEndGame, 96),
		SLOT(IVEngineServer, Slot_ChangeTeam, 97),
		SLOT(IVEngineServer, Slot_CleanUpEntityClusterList, 98),
		SLOT(IVEngineServer, Slot_SetAchievementMgr, 99),
		SLOT(IVEngineServer, Slot_GetAchievementMgr, 100),
		SLOT(IVEngineServer, Slot_GetAppID, 101),
		SLOT(IVEngineServer, Slot_IsLowViolence, 102),
		SLOT(IVEngineServer, Slot_StartQueryCvarValue, 103),
		SLOT(IVEngineServer, Slot_InsertServerCommand, 104),
		SLOT(IVEngineServer, Slot_GetPlayerInfo, 105),
		SLOT(IVEngineServer, Slot_IsClientFullyAuthenticated, 106),
		SLOT(IVEngineServer, Slot_SetDedicatedServerBenchmarkMode, 107),
		SLOT(IVEngineServer, Slot_SetGamestatsData, 108),
		SLOT(IVEngineServer, Slot_GetGamestatsData, 109),
		SLOT(IVEngineServer, GetClientSteamID, 110),
	};
	ExpectSlots(slots);
}

namespace
{
// The console objects' protected slots, named from a derived class.
struct CBaseProbe : ConCommandBase
{
	// C++ allows the address of a protected member to be taken only inside a derived class and
	// through that class's name, hence CBaseProbe::Create and not ConCommandBase::Create. The
	// result is still a pointer to a member of the base, which is why the cast names
	// ConCommandBase.
	static int CreateSlot()
	{
		return SlotOf(static_cast<void (ConCommandBase::*)(const char*, const char*, int)>(&CBaseProbe::Create));
	}
	// Works without a cast as long as Init has no overload; adding one would make the address
	// ambiguous and stop the build.
	static int InitSlot() { return SlotOf(&CBaseProbe::Init); }
};

// Does for ConVar what CBaseProbe does for the base class. No probe object is ever made: the slot
// is worked out from the member pointer alone.
struct CVarProbe : ConVar
{
	// The signature of the nine-parameter Create, from the name to the change callback. It sets
	// this method at slot 19 apart from the three-parameter Create of the base at slot 9, and the
	// cast no longer compiles if a parameter changes.
	typedef void (ConVar::*CreateFn)(const char*, const char*, int, const char*, bool, float, bool, float,
		FnChangeCallback_t);
	// The rows are built inside the class, where the protected names may be used, and returned to
	// the test, which could not name them itself.
	static std::vector<Slot> Slots()
	{
		// Init at 10 replaces the base's Init and so shares its slot. The rows from 14 on follow
		// the three SetValue overloads at 11 to 13.
		return {
			{ "ConVar::Init", SlotOf(&CVarProbe::Init), 10 },
			{ "ConVar::InternalSetValue", SlotOf(&CVarProbe::InternalSetValue), 14 },
			{ "ConVar::InternalSetFloatValue", SlotOf(&CVarProbe::InternalSetFloatValue), 15 },
			{ "ConVar::InternalSetIntValue", SlotOf(&CVarProbe::InternalSetIntValue), 16 },
			{ "ConVar::ClampValue", SlotOf(&CVarProbe::ClampValue), 17 },
			{ "ConVar::ChangeStringValue", SlotOf(&CVarProbe::ChangeStringValue), 18 },
			{ "ConVar::Create", SlotOf(static_cast<CreateFn>(&CVarProbe::Create)), 19 },
		};
	}
};
} // namespace

TEST(SourceLayout, ConsoleProtectedSlots)
{
	EXPECT_EQ(CBaseProbe::CreateSlot(), 9);
	EXPECT_EQ(CBaseProbe::InitSlot(), 10);
	std::vector<Slot> slots = CVarProbe::Slots();
	// A vector does not carry its length in its type as an array does, so the count is passed
	// along.
	ExpectSlots(slots.data(), slots.size());
}

// The records' own helpers do what the engine's do: the simulator is built
// on the same ones and cannot tell.
TEST(SourceLayout, LineRayFromTwoPoints)
{
	struct Case
	{
		Vector start;
		Vector end;
		bool bSwept;
	};
	// The first line gives a delta of (3, 4, 0). The second starts and ends at one point and must
	// not count as swept. The third is a thousandth of a unit long and must, so only a length of
	// exactly zero turns the flag off.
	const Case cases[] = {
		{ { 1.0f, 2.0f, 3.0f }, { 4.0f, 6.0f, 3.0f }, true },
		{ { -5.0f, 0.5f, 64.0f }, { -5.0f, 0.5f, 64.0f }, false },
		{ { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, -1e-3f }, true },
	};
	for (const Case& c : cases)
	{
		Ray_t ray;
		// Fills the ray with bytes that read as huge floats, so that a vector or flag Init forgets
		// to set does not pass for a zero by chance.
		memset(&ray, 0x7F, sizeof(ray));
		ray.Init(c.start, c.end);
		EXPECT_EQ(ray.m_Start.x, c.start.x);
		EXPECT_EQ(ray.m_Start.y, c.start.y);
		EXPECT_EQ(ray.m_Start.z, c.start.z);
		// Exact comparison is possible because these differences have no rounding: 4 - 1 is 3, 6 -
		// 2 is 4, and subtracting 0 changes nothing.
		EXPECT_EQ(ray.m_Delta.x, c.end.x - c.start.x);
		EXPECT_EQ(ray.m_Delta.y, c.end.y - c.start.y);
		EXPECT_EQ(ray.m_Delta.z, c.end.z - c.start.z);
		// A line has no thickness, so both its extents and the offset from its centre must be
		// zero; other values would make it a moving box.
		const VectorAligned* zeros[] = { &ray.m_StartOffset, &ray.m_Extents };
		for (const VectorAligned* v : zeros)
			EXPECT_TRUE(v->x == 0.0f && v->y == 0.0f && v->z == 0.0f);
		// Being a ray and being swept are separate: the case with equal points is still a ray,
		// though it does not move.
		EXPECT_TRUE(ray.m_IsRay);
		EXPECT_EQ(ray.m_IsSwept, c.bSwept);
	}
}

TEST(SourceLayout, EdictServerEntityOnlyWhenFull)
{
	struct Case
	{
		int iFlags;
		bool bEntity;
		bool bFree;
	};
	// The flags are tested bit by bit: full with changed, which is 5, still gives the entity,
	// while always with the PVS check, which is 40, has neither the full nor the free bit and
	// gives none.
	const Case cases[] = {
		{ 0, false, false },
		{ FL_EDICT_FULL, true, false },
		{ FL_EDICT_FREE, false, true },
		{ FL_EDICT_FULL | FL_EDICT_CHANGED, true, false },
		{ FL_EDICT_ALWAYS | FL_EDICT_PVSCHECK, false, false },
	};
	// Only the address of this integer is used, as a pointer that can be recognised again. Nothing
	// may call a method through it, since no entity is there.
	int object = 0;
	for (const Case& c : cases)
	{
		edict_t edict = {};
		edict.m_fStateFlags = c.iFlags;
		// The pointer is set in all the cases, so a null answer from GetIServerEntity can come
		// only from the flags.
		edict.m_pUnk = reinterpret_cast<IServerUnknown*>(&object);
		EXPECT_EQ(edict.GetIServerEntity() != nullptr, c.bEntity) << c.iFlags;
		// The address is compared only where an entity is expected; in the other cases the answer
		// is null, as checked just before.
		if (c.bEntity)
		{
			EXPECT_EQ(static_cast<void*>(edict.GetIServerEntity()), static_cast<void*>(&object)) << c.iFlags;
		}
		EXPECT_EQ(edict.IsFree(), c.bFree) << c.iFlags;
		// GetUnknown hands out the pointer whatever the flags say, so a caller who needs a live
		// entity has to ask GetIServerEntity or look at the flags first.
		EXPECT_EQ(static_cast<void*>(edict.GetUnknown()), static_cast<void*>(&object)) << c.iFlags;
	}
}
