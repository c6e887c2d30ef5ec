#include "CServerPlugin.h"

#include "BranchHint.h"
#include "CMessageSystem.h"
#include "CPassOn.h"
#include "CPendingQueries.h"
#include "CPlayer.h"
#include "CPlayerManager.h"
#include "CRayTrace.h"
#include "CVorlin.h"
#include "ClientText.h"
#include "QuotedLine.h"
#include "TextLine.h"
#include "Version.h"
#include "hl1.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

CServerPlugin g_CServerPlugin;

cvar_t vrl = { "vorlin_version", VRL_VERSION, 0, 0.0f, 0 };

// The first-time set-up has run: the core exists from here on. Events that
// come before the first map start reach only the game.
static bool loaded;

// The queries sent to each client: only an answer to one of them reaches
// the core.
static CPendingQueries s_Queries;

static void ServerPrint(const char* line)
{
	g_engfuncs.pfnServerPrint(line);
}

static void AlertLog(const char* text)
{
	g_engfuncs.pfnAlertMessage(at_logged, "%s\n", text);
}

void CServerPlugin::PrintfConsole(const char* fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	VrlPrintLine(ServerPrint, fmt, ap);
	va_end(ap);
}

void CServerPlugin::LogPrintf(const char* fmt, ...)
{
	// Only an engine that broke the calling order gets here without a table.
	if (!g_engfuncs.pfnAlertMessage)
		return;
	va_list ap;
	va_start(ap, fmt);
	VrlPrintLog(AlertLog, fmt, ap);
	va_end(ap);
}

int CServerPlugin::GetArgc()
{
	return g_engfuncs.pfnCmd_Argc();
}

const char* CServerPlugin::GetArgv(int i)
{
	const char* arg = g_engfuncs.pfnCmd_Argv(i);
	return arg ? arg : "";
}

const char* CServerPlugin::GetArgs()
{
	const char* args = g_engfuncs.pfnCmd_Args();
	return args ? args : "";
}

// An older engine's table ends before the newer entries; what needs one of
// them stays off, and the console says so once.
static void TellMissingEntries(CServerPlugin* plugin)
{
	if (!g_engfuncs.pfnQueryClientCvarValue2)
	{
		g_CVorlin.m_CvarBlock.EngineCannotAsk();
		plugin->PrintfConsole("[VRL] the engine has no pfnQueryClientCvarValue2 (too old): CvarCheck off, ex_interp not asked");
	}
	if (!g_engfuncs.pfnGetPlayerAuthId)
		plugin->PrintfConsole("[VRL] the engine has no pfnGetPlayerAuthId (too old): relays count as players");
}

void CServerPlugin::Init()
{
	if (loaded)
		return;
	vrl.flags |= FCVAR_SERVER | FCVAR_SPONLY;
	g_engfuncs.pfnCVarRegister(&vrl);
	m_pGlobals = gpGlobals;
	g_CPlayerManager.OnInit();
	if (!s_Queries.Init(g_CPlayerManager.m_iMaxClients))
		PrintfConsole("[VRL] out of memory for the cvar queries: no answer is taken");
	CMessageSystem::Reset();
	g_CVorlin.Init(this);
	TellMissingEntries(this);
	loaded = true;
}

float CServerPlugin::GetTime()
{
	return m_pGlobals ? m_pGlobals->time : 0.0f;
}

// The engine writes a query into the client's channel without asking
// whether it has one; a fake client has none and is never asked
// (IServerPlugin::QueryCvar). To an entity that is no client the engine
// answers "Bad Player" at once, inside the call: the query is noted first,
// so that answer is its one answer.
void CServerPlugin::SendCvarQuery(CPlayer* p, const char* name, int requestId)
{
	if (!p->m_pEdict || !g_engfuncs.pfnQueryClientCvarValue2)
		return;
	s_Queries.Asked(p->m_iIndex, name, requestId);
	g_engfuncs.pfnQueryClientCvarValue2(p->m_pEdict, name, requestId);
}

void CServerPlugin::RegisterCommandCallback(const char* name, void (*handler)())
{
	g_engfuncs.pfnAddServerCommand(name, handler);
}

void CServerPlugin::HudPrintfAll(const char* fmt, ...)
{
	char buf[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormat(buf, fmt, ap);
	va_end(ap);
	// The client formats the first string with the ones after it, so the
	// text goes in as an argument of "%s": a '%' or a leading '#' in a name
	// or an answer is shown as it is, never read as a format or a key.
	g_engfuncs.pfnMessageBegin(MSG_ALL, GS_MSG_TEXT, 0, 0);
	g_engfuncs.pfnWriteByte(HUD_PRINTTALK);
	g_engfuncs.pfnWriteString("%s");
	g_engfuncs.pfnWriteString(buf);
	g_engfuncs.pfnMessageEnd();
}

const char* CServerPlugin::GetCvarValue(const char* name)
{
	return g_engfuncs.pfnCVarGetString(name);
}

void CServerPlugin::SetCvarValue(const char* name, const char* value)
{
	if (!name || !value)
		return;
	// The direct write takes the value as it is, whatever it holds.
	if (g_engfuncs.pfnCVarSetString)
	{
		g_engfuncs.pfnCVarSetString(name, value);
		return;
	}
	// Through the command buffer the value goes in whole and unchanged, or
	// not at all; a ';' is refused as well.
	char line[VRL_TEXT_SIZE];
	if (strchr(value, ';') || !VrlQuotedLine(line, value, VRL_END_BY_RULE, "%s ", name))
	{
		PrintfConsole("[VRL] cannot set %s: the value holds a quote, a semicolon or a line end, or is too long", name);
		return;
	}
	ServerCommand("%s", line);
}

void CServerPlugin::ServerCommand(const char* fmt, ...)
{
	char buf[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormatLine(buf, fmt, ap);
	va_end(ap);
	g_engfuncs.pfnServerCommand(buf);
}

// The answers that carry no value: "Bad CVAR request" for a variable the
// client does not have and the engine's "Bad Player" (any text beginning
// with "bad", in whatever letter case), and a client's refusal to give a
// variable it keeps to itself.
static bool IsRefusal(const char* value)
{
	static const char* const refusals[] = { "CVAR is privileged", "CVAR is server-only", "CVAR is protected" };
	static const char bad[] = "bad";
	int i = 0;
	while (i < 3 && tolower((unsigned char)value[i]) == bad[i])
		i++;
	if (i == 3)
		return true;
	for (const char* refusal : refusals)
	{
		if (strcmp(value, refusal) == 0)
			return true;
	}
	return false;
}

// The in-use record of the edict's slot, or null.
static CPlayer* PlayerOfEdict(const edict_t* pEntity)
{
	return g_CPlayerManager.GetPlayerByIndex(g_engfuncs.pfnIndexOfEdict(pEntity));
}

// The engine's edict list of the running map and its client count: an
// edict of a client or the world has its place in the list as index, which
// is what pfnIndexOfEdict answers, without the call.
static uintptr_t s_uEdictList;
static uint32_t s_uEdictClients;

static void KeepEdictList(const edict_t* list, int clientMax)
{
	s_uEdictList = (uintptr_t)list;
	s_uEdictClients = list && clientMax > 0 ? (uint32_t)clientMax : 0;
	g_pLastViewerKey = 0;
}

static int IndexOfClientEdict(const edict_t* edict)
{
	static_assert(sizeof(edict_t) == 4 * 201, "the division below is by the engine's edict size");
	// An exact division by 804: a quarter of the offset (any low bit rotated
	// to the top) times the inverse of 201 modulo 2^32 is the place of an
	// edict; every other offset gives a number far beyond the clients.
	uint32_t offset = (uint32_t)((uintptr_t)edict - s_uEdictList);
	uint32_t quarter = (offset >> 2) | (offset << 30);
	uint32_t index = quarter * 0x028C1979u;
	if (index <= s_uEdictClients)
		return (int)index;
	return g_engfuncs.pfnIndexOfEdict(edict);
}

// The engine asks about one host's entities in a row: his record is looked
// up once, and kept while the core's views hold.
static inline CPlayer* ViewerOfHost(const edict_t* host)
{
	if (VRL_UNLIKELY(host != g_pLastViewerKey))
	{
		g_pLastViewer = g_CPlayerManager.GetPlayerByIndex(IndexOfClientEdict(host));
		g_pLastViewerKey = host;
	}
	return g_pLastViewer;
}

// Each handler ends by passing the call on (CPassOn: the game's entry in
// the shim, MRES_IGNORED in the Metamod form) or by keeping it from the
// game (CPassOn::Supersede), as its last step on every path. Before the
// first map start the core does not exist: events reach only the game.

bool CServerPlugin::Started()
{
	return loaded;
}

void CServerPlugin::ServerActivate(edict_t* pEdictList, int edictCount, int clientMax)
{
	// A new map brings a new string pool and edict list.
	CRayTrace::ForgetClassNames();
	KeepEdictList(pEdictList, clientMax);
	g_CServerPlugin.Init();
	CPassOn::ServerActivate(pEdictList, edictCount, clientMax);
}

void CServerPlugin::GameFrame()
{
	if (loaded)
		g_CVorlin.OnRunFrame();
	CPassOn::StartFrame();
}

void CServerPlugin::ClientPutInServer(edict_t* pEntity)
{
	if (pEntity && loaded)
	{
		g_CPlayerManager.OnClientPutInServer(pEntity);
		g_CVorlin.OnJoinGame(PlayerOfEdict(pEntity));
	}
	CPassOn::ClientPutInServer(pEntity);
}

void CServerPlugin::ClientDisconnect(edict_t* pEntity)
{
	if (loaded)
	{
		// The core drops its state while the record is still filled.
		CPlayer* player = g_CPlayerManager.FindByEdict(pEntity);
		g_CVorlin.OnLeaveGame(player);
		if (player)
			s_Queries.ForgetSlot(player->m_iIndex);
		g_CPlayerManager.OnClientDisconnect(pEntity);
	}
	CPassOn::ClientDisconnect(pEntity);
}

void CServerPlugin::ClientCommand(edict_t* pEntity)
{
	if (loaded && pEntity)
	{
		int index = g_engfuncs.pfnIndexOfEdict(pEntity);
		if (index != 0 && g_CVorlin.OnClientCommand(g_CPlayerManager.GetPlayerByIndex(index)))
		{
			CPassOn::Supersede();
			return;
		}
	}
	CPassOn::ClientCommand(pEntity);
}

void CServerPlugin::ClientSettingsChanged(edict_t* pEntity, char* infobuffer)
{
	CPassOn::ClientUserInfoChanged(pEntity, infobuffer);
}

// The call passed on is a plain call: as a jump, the compiler copies all
// seven arguments back into their own places first.
#if defined(__GNUC__)
__attribute__((optimize("no-optimize-sibling-calls")))
#endif
int CServerPlugin::CheckTransmit(entity_state_t* state, int e, edict_t* ent, edict_t* host,
	int hostflags, int player, unsigned char* pSet)
{
	if (player == 1 && VRL_LIKELY(host != 0) && VRL_LIKELY(ent != 0) && loaded &&
		!g_CVorlin.CheckTransmit(ViewerOfHost(host), IndexOfClientEdict(ent)))
	{
		CPassOn::Supersede();
		return 0;
	}
	return CPassOn::AddToFullPack(state, e, ent, host, hostflags, player, pSet);
}

// The work of the answer handler; the game's own answer handler never runs.
static void TakeCvarAnswer(const edict_t* pEnt, int requestID, const char* cvarName, const char* value)
{
	if (!cvarName || !value || !pEnt)
		return;
	if (!loaded)
		return;
	// An answer nobody asked for, or a second one to the same query, is
	// dropped: it is no client's answer to the check.
	CPlayer* player = PlayerOfEdict(pEnt);
	if (!player || !s_Queries.Answered(player->m_iIndex, cvarName, requestID))
		return;
	if (IsRefusal(value))
		return;
	float number = VrlReadFloat(value);
	g_CVorlin.OnCvarValue(player, cvarName, number, value, true);
}

void CServerPlugin::OnQueryCvarValueFinished(const edict_t* pEnt, int requestID,
	const char* cvarName, const char* value)
{
	TakeCvarAnswer(pEnt, requestID, cvarName, value);
	CPassOn::Supersede();
}
