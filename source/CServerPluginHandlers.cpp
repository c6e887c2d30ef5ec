#include "CServerPlugin.h"

#include "BranchHint.h"
#include "CPlayer.h"
#include "CPlayerManager.h"
#include "CRayTrace.h"
#include "CVorlin.h"
#include "ClientText.h"
#include "SourceGlobals.h"
#include "CTransmitView.h"
#include "SourceHooks.h"

#include <stdlib.h>
#include <string.h>

// Init has run: the player records and the core exist. Until then every
// event reaches the game alone.
static bool s_bStarted = false;

static int IndexOf(const edict_t* edict)
{
	return edict && engine ? engine->IndexOfEdict(edict) : 0;
}

static CPlayer* PlayerOf(const edict_t* edict)
{
	return g_CPlayerManager.GetPlayerByIndex(IndexOf(edict));
}

// The engine asks about one client's entities in a row: his record is
// looked up once, and kept while the core's views hold.
static inline CPlayer* ViewerOf(const edict_t* client)
{
	if (VRL_UNLIKELY(!client))
		return nullptr;
	if (VRL_UNLIKELY(client != g_pLastViewerKey))
	{
		g_pLastViewer = PlayerOf(client);
		g_pLastViewerKey = client;
	}
	return g_pLastViewer;
}

// The byte offset of a top-level property of the game's player class, -1
// when the class or the property is missing.
static int PlayerPropOffset(const char* name)
{
	for (ServerClass* c = server ? server->GetAllServerClasses() : nullptr; c; c = c->m_pNext)
	{
		const char* className = c->GetName();
		SendTable* table = c->m_pTable;
		if (!className || strcmp(className, "CCSPlayer") != 0 || !table || table->GetNumProps() < 1)
			continue;
		for (int i = 0; i < table->GetNumProps(); i++)
		{
			const char* propName = table->GetProp(i)->GetName();
			if (propName && strcmp(propName, name) == 0)
				return table->GetProp(i)->GetOffset();
		}
	}
	return -1;
}

void CServerPlugin::Init()
{
	if (s_bStarted)
		return;
	m_iCommandCount = 0;
	m_pGlobals = m_bMetamod ? m_pSmmAPI->GetCGlobals() : ipim->GetGlobalVars();
	gpGlobals = m_pGlobals;
	g_CPlayerManager.OnInit();
	if (!m_Queries.Init(g_CPlayerManager.m_iMaxClients))
		PrintfConsole("[VRL] out of memory for the cvar queries: no answer is taken");
	g_CVorlin.Init(this);
	m_iFlashMaxAlphaOffset = PlayerPropOffset("m_flFlashMaxAlpha");
	m_iFlashDurationOffset = PlayerPropOffset("m_flFlashDuration");
	s_bStarted = true;
}

void CServerPlugin::CheckCommand(edict_t* edict, const CCommand& args)
{
	if (!edict || IndexOf(edict) == 0)
		return;
	const char* command = args.Arg(0);
	if (strcmp(command, "say") != 0 && strcmp(command, "say_team") != 0)
		return;
	// The game's chat handler, which runs next, sees the scrubbed word.
	char* text = const_cast<char*>(args.Arg(1));
	size_t length = strlen(text);
	for (size_t i = 0; i < length; i++)
	{
		if (text[i] == '\n' || text[i] == '\r')
			text[i] = ' ';
	}
}

bool CServerPlugin::OnClientCommand(edict_t* edict, const CCommand& args)
{
	KeepArgs(args);
	if (s_bStarted && g_CVorlin.OnClientCommand(PlayerOf(edict)))
		return true;
	CheckCommand(edict, args);
	return false;
}

void CServerPlugin::OnCvarAnswer(QueryCvarCookie_t cookie, edict_t* edict, EQueryCvarValueStatus status,
	const char* name, const char* value)
{
	if (!s_bStarted || !name)
		return;
	// An answer nobody asked for, or a second one to the same query, is
	// dropped: it is no client's answer to the check.
	CPlayer* player = PlayerOf(edict);
	if (!player || !g_CServerPlugin.m_Queries.Answered(player->m_iIndex, name, cookie))
		return;
	const char* text = value ? value : "";
	float number = VrlReadFloat(text);
	g_CVorlin.OnCvarValue(player, name, number, text, status != eQueryCvarValueStatus_CvarNotFound);
}

void CServerPlugin::OnClientDisconnect(edict_t* edict)
{
	if (!s_bStarted)
		return;
	g_CServerPlugin.m_Queries.ForgetSlot(IndexOf(edict));
	// The slot's flash and check state end with its player.
	g_CVorlin.OnLeaveGame(PlayerOf(edict));
	g_CPlayerManager.OnClientDisconnect(edict);
}

void CServerPlugin::OnServerActivate()
{
	// A new map may bring new class-name texts.
	CRayTrace::ForgetClassNames();
	g_CServerPlugin.Init();
}

void CServerPlugin::OnGameFrame()
{
	if (s_bStarted)
		g_CVorlin.OnRunFrame();
}

// Hook handlers.

static CBaseEntity* PlayerEntity(edict_t* edict)
{
	IServerNetworkable* networkable = edict ? edict->GetNetworkable() : nullptr;
	return networkable ? networkable->GetBaseEntity() : nullptr;
}

// A post-hook: the game's function has run as the plugins of the chain
// decided, once. Where one of them superseded it, the game made no player,
// unless that plugin ran the game's function itself: the player it made
// tells.
void CServerPlugin::hooked_ClientPutInServer(edict_t* edict, const char* name)
{
	if (s_bStarted && (g_SHPtr->GetStatus() != SourceHook::MRES_SUPERCEDE || PlayerEntity(edict)))
		g_CServerPlugin.TakePlayer(edict);
	g_SHPtr->SetRes(SourceHook::MRES_IGNORED);
}

void CServerPlugin::TakePlayer(edict_t* edict)
{
	if (!edict)
		return;
	g_CPlayerManager.OnClientPutInServer(edict);
	// A newcomer starts unflashed, whatever his slot's last player left.
	g_CVorlin.OnJoinGame(PlayerOf(edict));
	HookEntity(IndexOf(edict), PlayerEntity(edict));
}

void CServerPlugin::OnPause()
{
	m_bPaused = true;
}

// What came and went while paused: a client is in the game when the engine
// names a user for his slot and the game has made his player entity. A
// record of another user, or of nobody now, leaves; a player whose record
// or hooked entity is not his own is taken as he enters.
void CServerPlugin::TakeClients()
{
	for (int slot = 1; slot <= g_CPlayerManager.m_iMaxClients; slot++)
	{
		edict_t* edict = engine->PEntityOfEntIndex(slot);
		CBaseEntity* entity = PlayerEntity(edict);
		int userId = edict && entity ? engine->GetPlayerUserId(edict) : -1;
		CPlayer* record = g_CPlayerManager.GetPlayerByIndex(slot);
		if (record && userId == record->m_iUserId && HooksEntity(slot, entity))
			continue;
		if (record && userId != record->m_iUserId)
			OnClientDisconnect(record->m_pEdict);
		if (userId != -1)
			TakePlayer(edict);
	}
}

void CServerPlugin::OnUnpause()
{
	m_bPaused = false;
	if (!s_bStarted)
		return;
	// A map may have started meanwhile.
	CRayTrace::ForgetClassNames();
	TakeClients();
}

void CServerPlugin::hooked_ClientCommand(edict_t* edict, const CCommand& args)
{
	bool handled = OnClientCommand(edict, args);
	g_SHPtr->SetRes(handled ? SourceHook::MRES_SUPERCEDE : SourceHook::MRES_IGNORED);
}

void CServerPlugin::hooked_ClientDisconnect(edict_t* edict)
{
	OnClientDisconnect(edict);
	g_SHPtr->SetRes(SourceHook::MRES_IGNORED);
}

void CServerPlugin::hooked_GameFrame(bool simulating)
{
	OnGameFrame();
	g_SHPtr->SetRes(SourceHook::MRES_IGNORED);
}

void CServerPlugin::hooked_ServerActivate(edict_t* list, int count, int maxClients)
{
	OnServerActivate();
	g_SHPtr->SetRes(SourceHook::MRES_IGNORED);
}

void CServerPlugin::hooked_SetTransmit(CCheckTransmitInfo* info, bool always)
{
	SourceHook::META_RES result = SourceHook::MRES_IGNORED;
	if (s_bStarted && info)
	{
		const unsigned char* entity = reinterpret_cast<const unsigned char*>(CSetTransmitHook::Object(g_SHPtr));
		edict_t* edict;
		memcpy(&edict, entity + SRC_ENT_EDICT_OFFSET, sizeof(edict));
		if (!g_CVorlin.CheckTransmit(ViewerOf(info->m_pClientEnt), IndexOf(edict)))
			result = SourceHook::MRES_SUPERCEDE;
	}
	g_SHPtr->SetRes(result);
}

void CServerPlugin::hooked_OnQueryCvarValueFinished(QueryCvarCookie_t cookie, edict_t* edict,
	EQueryCvarValueStatus status, const char* name, const char* value)
{
	OnCvarAnswer(cookie, edict, status, name, value);
	g_SHPtr->SetRes(SourceHook::MRES_IGNORED);
}
