// Every printf-style operation the core and the GoldSrc binding offer, called
// with formats. VRL_FORMAT_CASE 0 passes literals only and must compile;
// each other case passes outside text as the format of one operation, which
// the build's format checks must refuse. The va_list forms are checked
// inside the operations that pass their format on.

#include "CCommandCallback.h"
#include "CPlayer.h"
#include "CServerPlugin.h"
#include "IServerPlugin.h"
#include "QuotedLine.h"
#include "TextLine.h"

#include <stdarg.h>

void Calls(IServerPlugin* plugin, CServerPlugin* binding, CPlayer* player, VrlReplyFn reply, const char* text,
	va_list ap)
{
	char buf[VRL_TEXT_SIZE];
#if VRL_FORMAT_CASE == 0
	plugin->PrintfConsole("%s", text);
	plugin->LogPrintf("%s", text);
	plugin->HudPrintfAll("%s", text);
	player->Kick("%s", text);
	player->PrintConsole("%s", text);
	reply(0, "%s", text);
	binding->ServerCommand("%s", text);
	VrlQuotedLine(buf, text, VRL_END_OWN, "kick #%d ", 1);
	VrlFormat(buf, "%s", ap);
	VrlFormatLine(buf, "%s", ap);
	VrlPrintLine(0, "%s", ap);
	VrlPrintLog(0, "%s", ap);
#elif VRL_FORMAT_CASE == 1
	plugin->PrintfConsole(text);
#elif VRL_FORMAT_CASE == 2
	plugin->LogPrintf(text);
#elif VRL_FORMAT_CASE == 3
	plugin->HudPrintfAll(text);
#elif VRL_FORMAT_CASE == 4
	player->Kick(text);
#elif VRL_FORMAT_CASE == 5
	player->PrintConsole(text);
#elif VRL_FORMAT_CASE == 6
	reply(0, text);
#elif VRL_FORMAT_CASE == 7
	binding->ServerCommand(text);
#elif VRL_FORMAT_CASE == 8
	VrlQuotedLine(buf, text, VRL_END_OWN, text);
#elif VRL_FORMAT_CASE == 9
	plugin->PrintfConsole("%d", text); // a value that does not fit the format
#endif
}
