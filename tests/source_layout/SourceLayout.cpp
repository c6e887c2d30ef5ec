// The Source records must put every field at the engine's byte offset and
// every interface method in the engine's vtable slot; a slip shifts every
// later call. Offsets are checked at compile time, slots in tables at run
// time so that a failure names the method.

#include "Bitbuf.h"
#include "Command.h"
#include "Convar.h"
#include "SlotOf.h"
#include "source_api.h"

#include <gtest/gtest.h>

#ifndef __i386__
#error "the Source layout is that of 32-bit x86"
#endif

#define AT(type, member, offset) static_assert(offsetof(type, member) == offset, #type "::" #member)

AT(CGlobalVars, realtime, 0);
AT(CGlobalVars, framecount, 4);
AT(CGlobalVars, curtime, 12);
AT(CGlobalVars, maxClients, 20);
AT(CGlobalVars, pSaveData, 44);
AT(CGlobalVars, mapname, 60);
AT(CGlobalVars, maxEntities, 80);
static_assert(sizeof(CGlobalVars) == 84, "CGlobalVars");

AT(edict_t, m_fStateFlags, 0);
AT(edict_t, m_NetworkSerialNumber, 4);
AT(edict_t, m_pNetworkable, 8);
AT(edict_t, m_pUnk, 12);
AT(edict_t, freetime, 16);
static_assert(sizeof(edict_t) == 20, "edict_t");
static_assert(FL_EDICT_FULL == 4 && FL_EDICT_FREE == 2, "edict flags");

AT(CCheckTransmitInfo, m_pClientEnt, 0);
AT(CCheckTransmitInfo, m_PVS, 4);
AT(CCheckTransmitInfo, m_nPVSSize, 8196);
AT(CCheckTransmitInfo, m_pTransmitEdict, 8200);
AT(CCheckTransmitInfo, m_pTransmitAlways, 8204);
AT(CCheckTransmitInfo, m_AreasNetworked, 8208);
AT(CCheckTransmitInfo, m_Areas, 8212);
AT(CCheckTransmitInfo, m_AreaFloodNums, 8244);
AT(CCheckTransmitInfo, m_nMapAreas, 8500);
static_assert(sizeof(CCheckTransmitInfo) == 8504, "CCheckTransmitInfo");
static_assert(sizeof(CTransmitEdicts) == MAX_EDICTS / 8, "one bit per edict");

static_assert(sizeof(VectorAligned) == 16 && alignof(VectorAligned) == 16, "VectorAligned");
AT(Ray_t, m_Start, 0);
AT(Ray_t, m_Delta, 16);
AT(Ray_t, m_StartOffset, 32);
AT(Ray_t, m_Extents, 48);
AT(Ray_t, m_IsRay, 64);
AT(Ray_t, m_IsSwept, 65);
static_assert(sizeof(Ray_t) == 80 && alignof(Ray_t) == 16, "Ray_t");

AT(trace_t, startpos, 0);
AT(trace_t, endpos, 12);
AT(trace_t, plane, 24);
AT(trace_t, fraction, 44);
AT(trace_t, contents, 48);
AT(trace_t, dispFlags, 52);
AT(trace_t, allsolid, 54);
AT(trace_t, startsolid, 55);
AT(trace_t, fractionleftsolid, 56);
AT(trace_t, surface, 60);
AT(trace_t, hitgroup, 68);
AT(trace_t, physicsbone, 72);
AT(trace_t, m_pEnt, 76);
AT(trace_t, hitbox, 80);
static_assert(sizeof(cplane_t) == 20 && sizeof(csurface_t) == 8, "plane and surface");
static_assert(sizeof(trace_t) == 84, "trace_t");

AT(ServerClass, m_pNetworkName, 0);
AT(ServerClass, m_pTable, 4);
AT(ServerClass, m_pNext, 8);
AT(ServerClass, m_ClassID, 12);
AT(ServerClass, m_InstanceBaselineIndex, 16);
static_assert(sizeof(ServerClass) == 20, "ServerClass");
AT(SendTable, m_pProps, 0);
AT(SendTable, m_nProps, 4);
AT(SendTable, m_pNetTableName, 8);
AT(SendTable, m_pPrecalc, 12);
AT(SendTable, m_Flags, 16);
static_assert(sizeof(SendTable) == 20, "SendTable");

AT(CCommand, m_nArgc, 0);
AT(CCommand, m_nArgv0Size, 4);
AT(CCommand, m_pArgSBuffer, 8);
AT(CCommand, m_pArgvBuffer, 520);
AT(CCommand, m_ppArgv, 1032);
static_assert(sizeof(CCommand) == 1288, "CCommand");

AT(bf_write, m_pData, 0);
AT(bf_write, m_nDataBytes, 4);
AT(bf_write, m_nDataBits, 8);
AT(bf_write, m_iCurBit, 12);
AT(bf_write, m_bOverflow, 16);
AT(bf_write, m_bAssertOnOverflow, 17);
AT(bf_write, m_pDebugName, 20);
static_assert(sizeof(bf_write) == 24, "bf_write");

static_assert(sizeof(ConCommandBase) == 24, "ConCommandBase");
static_assert(sizeof(ConCommand) == 36, "ConCommand");
static_assert(sizeof(ConVar) == 72, "ConVar");
static_assert(sizeof(SendProp) == 80, "SendProp");

static_assert(MASK_SOLID == 0x200400B, "solid mask");
static_assert((FCVAR_GAMEDLL | FCVAR_NOTIFY | FCVAR_REPLICATED) == 0x2104, "version variable flags");
static_assert(FCVAR_NEVER_AS_STRING == 0x1000, "never as string");
static_assert(PLUGIN_CONTINUE == 0 && PLUGIN_STOP == 2, "plugin results");
static_assert(eQueryCvarValueStatus_ValueIntact == 0 && eQueryCvarValueStatus_CvarNotFound == 1 &&
		eQueryCvarValueStatus_NotACvar == 2 && eQueryCvarValueStatus_CvarProtected == 3,
	"query statuses");
static_assert(IFACE_OK == 0 && IFACE_FAILED == 1, "factory codes");
static_assert(TRACE_EVERYTHING == 0 && FLOW_OUTGOING == 0, "trace type and flow");
static_assert(SRC_ENT_EDICT_OFFSET == SRC_ENT_NETWORK_OFFSET + 12, "the edict pointer sits in the network property");

namespace
{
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
	return reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&object);
}

struct Slot
{
	const char* pszName;
	int iSlot;
	int iExpected;
};
#define SLOT(cls, method, expected) { #cls "::" #method, SlotOf(&cls::method), expected }

void ExpectSlots(const Slot* slots, size_t count)
{
	for (size_t i = 0; i < count; i++)
		EXPECT_EQ(slots[i].iSlot, slots[i].iExpected) << slots[i].pszName;
}
} // namespace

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
	ConCommand command("vrl_layout_cmd", static_cast<FnCommandCallbackVoid_t>(nullptr));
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
	for (const FieldAt& field : fields)
		EXPECT_EQ(field.uOffset, field.uExpected) << field.pszName;
	// The three flag bits share byte 32.
	unsigned char bits[sizeof(ConCommand)];
	command.m_bUsingNewCommandCallback = true;
	memcpy(bits, &command, sizeof(bits));
	EXPECT_NE(bits[32] & 0x7, 0);
	EXPECT_EQ(var.m_pParent, &var);
}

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
		SLOT(ITraceFilter, ShouldHitEntity, 0),
		SLOT(ITraceFilter, GetTraceType, 1),
		SLOT(ICvar, AllocateDLLIdentifier, 5),
		SLOT(ICvar, RegisterConCommand, 6),
		SLOT(ICvar, UnregisterConCommand, 7),
		SLOT(ICvar, UnregisterConCommands, 8),
		SLOT(IServerPluginHelpers, StartQueryCvarValue, 2),
		SLOT(IGameEventManager2, AddListener, 4),
		SLOT(IGameEventManager2, RemoveListener, 6),
		SLOT(IGameEvent, GetName, 2),
		SLOT(IGameEvent, GetInt, 7),
		SLOT(IGameEventListener2, FireGameEvent, 2),
		SLOT(INetChannelInfo, GetLatency, 9),
		SLOT(IRecipientFilter, IsReliable, 2),
		SLOT(IRecipientFilter, GetRecipientIndex, 5),
	};
	ExpectSlots(slots, sizeof(slots) / sizeof(slots[0]));
	EXPECT_EQ(SlotOf(static_cast<ConVar* (ICvar::*)(const char*)>(&ICvar::FindVar)), 12);
	EXPECT_EQ(SlotOf(static_cast<ConCommandBase* (ICvar::*)(const char*)>(&ICvar::FindCommandBase)), 10);
}

TEST(SourceLayout, GameAndEntitySlots)
{
	const Slot slots[] = {
		SLOT(IServerGameDLL, ServerActivate, 3),
		SLOT(IServerGameDLL, GameFrame, 4),
		SLOT(IServerGameDLL, LevelShutdown, 6),
		SLOT(IServerGameDLL, GetAllServerClasses, 10),
		SLOT(IServerGameClients, ClientDisconnect, 3),
		SLOT(IServerGameClients, ClientPutInServer, 4),
		SLOT(IServerGameClients, ClientCommand, 5),
		SLOT(IServerGameEnts, EdictToBaseEntity, 6),
		SLOT(IServerGameEnts, CheckTransmit, 7),
		SLOT(IPlayerInfoManager, GetPlayerInfo, 0),
		SLOT(IPlayerInfoManager, GetGlobalVars, 1),
		SLOT(IPlayerInfo, GetTeamIndex, 3),
		SLOT(IPlayerInfo, IsHLTV, 9),
		SLOT(IPlayerInfo, IsFakeClient, 11),
		SLOT(IPlayerInfo, GetHealth, 21),
		SLOT(IPlayerInfo, IsReplay, 24),
		SLOT(IHandleEntity, SetRefEHandle, 2),
		SLOT(IServerUnknown, GetCollideable, 4),
		SLOT(IServerUnknown, GetNetworkable, 5),
		SLOT(IServerUnknown, GetBaseEntity, 6),
		SLOT(IServerEntity, GetModelIndex, 7),
		SLOT(IServerNetworkable, GetBaseEntity, 7),
		SLOT(IServerNetworkable, GetPVSInfo, 8),
		SLOT(ICollideable, GetEntityHandle, 0),
		SLOT(ICollideable, OBBMins, 1),
		SLOT(ICollideable, OBBMaxs, 2),
	};
	ExpectSlots(slots, sizeof(slots) / sizeof(slots[0]));
}

TEST(SourceLayout, PluginAndHostSlots)
{
	using namespace SourceMM;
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
		SLOT(ISmmPlugin, GetApiVersion, 0),
		SLOT(ISmmPlugin, Load, 3),
		SLOT(ISmmPlugin, QueryRunning, 5),
		SLOT(ISmmPlugin, Unload, 6),
		SLOT(ISmmPlugin, Unpause, 8),
		SLOT(ISmmPlugin, GetAuthor, 9),
		SLOT(ISmmPlugin, GetLogTag, 16),
		SLOT(IMetamodListener, OnLevelInit, 4),
		SLOT(IMetamodListener, OnVSPListening, 11),
		SLOT(IMetamodListener, OnUnlinkConCommandBase, 12),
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
	};
	ExpectSlots(slots, sizeof(slots) / sizeof(slots[0]));
}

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
	};
	ExpectSlots(slots, sizeof(slots) / sizeof(slots[0]));
	EXPECT_EQ(SlotOf(static_cast<void (ConVar::*)(const char*)>(&ConVar::SetValue)), 11);
	EXPECT_EQ(SlotOf(static_cast<void (ConVar::*)(float)>(&ConVar::SetValue)), 12);
	EXPECT_EQ(SlotOf(static_cast<void (ConVar::*)(int)>(&ConVar::SetValue)), 13);
	EXPECT_EQ(SlotOf(static_cast<void (IConVar::*)(const char*)>(&IConVar::SetValue)), 0);
	EXPECT_EQ(SlotOf(static_cast<void (IConVar::*)(int)>(&IConVar::SetValue)), 2);
}
