// The engine-independent half of the player record, compiled into each
// binding: the ban, kick and console lines. The binding runs and prints them.

#include "CPlayer.h"

#include "QuotedLine.h"
#include "TextLine.h"

#include <stdarg.h>

// The heads of the ban and kick lines, up to the quoted reason. Source's
// banid takes a duration first (0.0 is for ever) and kicks by user id alone.
#ifdef VRL_ENGINE_SOURCE
#define VRL_BAN_HEAD "banid 0.0 %d "
#define VRL_KICK_HEAD "kickid %d "
#else
#define VRL_BAN_HEAD "banid #%d "
#define VRL_KICK_HEAD "kick #%d "
#endif

// The reason stays one quoted word of the line, fitted to it.
void CPlayer::Ban(int unused, const char* reason)
{
	(void)unused;
	char line[VRL_TEXT_SIZE];
	VrlQuotedLine(line, reason, VRL_END_BY_RULE, VRL_BAN_HEAD, GetPlayerId());
	RunServerLine(line);
	if (m_bKickAsked)
		return;
	m_bKickAsked = true;
	VrlQuotedLine(line, reason, VRL_END_BY_RULE, VRL_KICK_HEAD, GetPlayerId());
	RunServerLine(line);
}

// The engine runs the line on a later frame; a second one would find the
// slot emptied or taken by somebody else.
void CPlayer::Kick(const char* fmt, ...)
{
	if (m_bKickAsked)
		return;
	m_bKickAsked = true;
	char reason[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormat(reason, fmt, ap);
	va_end(ap);
	char line[VRL_TEXT_SIZE];
	VrlQuotedLine(line, reason, VRL_END_OWN, VRL_KICK_HEAD, GetPlayerId());
	RunServerLine(line);
}

void CPlayer::PrintConsole(const char* fmt, ...)
{
	char line[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormatLine(line, fmt, ap);
	va_end(ap);
	PrintLine(line);
}
