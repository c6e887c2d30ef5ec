/*
 * Gives the core its engine services: console and log output, command words, time, cvar access and
 * queries, chat and server commands, plus the plugin's information strings. The interfaces behind
 * them are globals that a load fills, so several methods test for null and do nothing or return a
 * neutral value. Command words come from m_pBuf, which KeepArgs must fill before a handler reads
 * them.
 */
#include "CServerPlugin.h"

#include "CPlayer.h"
#include "Bitbuf.h"
#include "RecipientFilter.h"
#include "SourceGlobals.h"
#include "TextLine.h"
#include "Version.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

CServerPlugin g_CServerPlugin;

// One buffer serves every command, so pointers from GetArgv and GetArgs hold only until the next
// KeepArgs.
CCommand CServerPlugin::m_pBuf;
bool CServerPlugin::m_bHooksLoaded = false;
bool CServerPlugin::m_bPaused = false;

ConVar g_VersionVar("vorlin_version", VRL_VERSION, FCVAR_GAMEDLL | FCVAR_NOTIFY | FCVAR_REPLICATED);

CServerPlugin::~CServerPlugin()
{
}

static void PrintStdout(const char* line)
{
	fputs(line, stdout);
	fflush(stdout);
}

static void MetaLog(const char* text)
{
	// The text goes as an argument, so a '%' in it is not taken as a format.
	g_SMAPI->LogMsg(g_PLAPI, "%s\n", text);
}

void CServerPlugin::PrintfConsole(const char* fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	VrlPrintLine(PrintStdout, fmt, ap);
	va_end(ap);
}

void CServerPlugin::LogPrintf(const char* fmt, ...)
{
	// Only Metamod:Source keeps a log for a plugin.
	if (!g_SMAPI)
		return;
	va_list ap;
	va_start(ap, fmt);
	VrlPrintLog(MetaLog, fmt, ap);
	va_end(ap);
}

int CServerPlugin::GetArgc()
{
	return m_pBuf.ArgC();
}

const char* CServerPlugin::GetArgv(int i)
{
	return m_pBuf.Arg(i);
}

const char* CServerPlugin::GetArgs()
{
	return m_pBuf.ArgS();
}

float CServerPlugin::GetTime()
{
	return m_pGlobals ? m_pGlobals->curtime : 0.0f;
}

void CServerPlugin::QueryCvar(CPlayer* p, const char* name, int requestId)
{
	// A bot never answers: no query goes to one, as on GoldSrc.
	if (!p || !p->m_bInUse || p->m_bIsBot || !isph)
		return;
	QueryCvarCookie_t cookie = isph->StartQueryCvarValue(p->m_pEdict, name);
	// The cookie is what OnCvarAnswer matches later; an answer to an unrecorded query is dropped.
	if (cookie != InvalidQueryCvarCookie)
		m_Queries.Asked(p->m_iIndex, name, cookie);
}

// Client text reaches the chat line through the core's announcements. The
// client shows the game's chat message as the one argument of "%s", so a
// '%' goes as it is; only a text beginning with '#' is looked up as a
// localisation key, so a leading '#' goes behind a blank.
static void LiteralChatText(char* out, int size, const char* text)
{
	// The blank counts towards size: with size 4, "#abc" becomes " #a".
	int len = 0;
	if (text[0] == '#' && len < size - 1)
		out[len++] = ' ';
	for (const char* s = text; *s && len < size - 1; s++)
		out[len++] = *s;
	out[len] = '\0';
}

void CServerPlugin::HudPrintfAll(const char* fmt, ...)
{
	char buf[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormat(buf, fmt, ap);
	va_end(ap);
	if (!engine || !gpGlobals)
		return;
	// One byte more than buf, so the added blank never costs a full-length text its last
	// character.
	char text[VRL_TEXT_SIZE + 1];
	LiteralChatText(text, sizeof(text), buf);
	CRecipientFilter filter;
	filter.AddAllPlayers();
	bf_write* msg = engine->UserMessageBegin(&filter, SRC_USERMSG_SAYTEXT);
	if (msg)
	{
		msg->WriteByte(0);
		msg->WriteString(text);
		msg->WriteByte(0);
	}
	engine->MessageEnd();
}

const char* CServerPlugin::GetCvarValue(const char* name)
{
	ConVar* var = icvar ? icvar->FindVar(name) : nullptr;
	if (!var)
		return "";
	// A missing variable reads as "", and a protected one as the flag's name instead of its value.
	if (var->IsFlagSet(FCVAR_NEVER_AS_STRING))
		return "FCVAR_NEVER_AS_STRING";
	return var->GetString();
}

void CServerPlugin::SetCvarValue(const char* name, const char* value)
{
	ConVar* var = icvar ? icvar->FindVar(name) : nullptr;
	if (var && value)
		var->SetValue(value);
}

void CServerPlugin::ServerCommand(const char* fmt, ...)
{
	char buf[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormatLine(buf, fmt, ap);
	va_end(ap);
	// The engine queues the line, so its effect cannot be read back right after this call.
	if (engine)
		engine->ServerCommand(buf);
}

bool CServerPlugin::RegisterConCommandBase(ConCommandBase* command)
{
	// Metamod's Load sets m_bMetamod only at its end, so g_VersionVar goes through icvar in both
	// modes, matching its removal in WithdrawAll.
	if (m_bMetamod)
		return g_SMAPI->RegisterConCommandBase(g_PLAPI, command);
	icvar->RegisterConCommand(command);
	return true;
}

// Plugin information.

const char* CServerPlugin::GetLicense()
{
	return "Public";
}

const char* CServerPlugin::GetVersion()
{
	return VRL_VERSION;
}

const char* CServerPlugin::GetDate()
{
	return "Dec  4 2010";
}

const char* CServerPlugin::GetLogTag()
{
	return "[VRL]";
}

const char* CServerPlugin::GetAuthor()
{
	return VRL_AUTHOR_TEXT;
}

// CVSPCallback::GetPluginDescription returns this text too.
const char* CServerPlugin::GetDescription()
{
	return "Vorlin";
}

const char* CServerPlugin::GetName()
{
	return "Vorlin";
}

const char* CServerPlugin::GetURL()
{
	return VRL_URL_TEXT;
}
