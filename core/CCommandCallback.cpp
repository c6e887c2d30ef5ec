#include "CCommandCallback.h"

#include "CAntiNoFlash.h"
#include "CAntiWallhack.h"
#include "CCvarBlock.h"
#include "CRconLock.h"
#include "CUpdateSystem.h"
#include "ClientText.h"
#include "IServerPlugin.h"
#include "TextLine.h"
#include "Version.h"

#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

IServerPlugin* CCommandCallback::isp = 0;
CCvarBlock* CCommandCallback::ccb = 0;
CAntiWallhack* CCommandCallback::caw = 0;
CAntiNoFlash* CCommandCallback::canf = 0;
CUpdateSystem* CCommandCallback::cus = 0;
CRconLock* CCommandCallback::crl = 0;

namespace
{

// An integer argument as atoi reads it, except that a number beyond the
// 32-bit range gives the nearest limit instead of an undefined result.
int ReadInt(const char* text)
{
	if (!text)
		return 0;
	long long v = strtoll(text, 0, 10);
	if (v > INT_MAX)
		return INT_MAX;
	if (v < INT_MIN)
		return INT_MIN;
	return static_cast<int>(v);
}

const char* StateText(bool enabled)
{
	return enabled ? "enabled" : "disabled";
}

int StateNumber(ISubSystem* module)
{
	return module && module->IsEnabled() ? 1 : 0;
}

// Reply sink of the server form: one console line per reply.
VRL_PRINTF(2, 3) void PrintToServerConsole(void* ctx, const char* fmt, ...)
{
	IServerPlugin* plugin = static_cast<IServerPlugin*>(ctx);
	if (!plugin)
		return;
	char buf[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormat(buf, fmt, ap);
	va_end(ap);
	plugin->PrintfConsole("%s", buf);
}

} // namespace

void VrlReplyVorlin(const char* sub, const char* compiledDate, const char* compiledTime,
	VrlReplyFn print, void* ctx)
{
	if (!print)
		return;
	if (!sub)
		sub = "";

	if (!strcmp(sub, "version"))
	{
		print(ctx, VRL_VERSION_FORMAT, VRL_VERSION, VRL_REVISION, compiledDate ? compiledDate : "",
			compiledTime ? compiledTime : "");
	}
	else if (!strcmp(sub, "author"))
	{
		print(ctx, "%s", VRL_AUTHOR_TEXT);
	}
	else if (!strcmp(sub, "url"))
	{
		print(ctx, "%s", VRL_URL_TEXT);
	}
	else if (!strcmp(sub, "show"))
	{
		// There is no speedhack module; its line always reads 1.
		print(ctx, "Enabled features:\nAntiWH: %d\nAntiNoflash: %d\nAntiSpeedhack: %d\nCVarBlock: %d",
			StateNumber(CCommandCallback::caw), StateNumber(CCommandCallback::canf), 1,
			StateNumber(CCommandCallback::ccb));
	}
	else if (!strcmp(sub, "cvars"))
	{
		print(ctx, "Blocked CVars");
		CCvarBlock* cb = CCommandCallback::ccb;
		if (!cb)
			return;
		for (int i = 0; i < cb->m_iCount; i++)
		{
			const BlockedCvar& entry = cb->m_Cvars[i];
			print(ctx, "%s %s %d", entry.szName, entry.szValue, entry.iMode);
		}
	}
	else
	{
		print(ctx, "%s", VRL_COMMAND_LIST);
	}
}

void CCommandCallback::On_vorlin()
{
	VrlReplyVorlin(isp->GetArgv(1), __DATE__, __TIME__, PrintToServerConsole, isp);
}

void CCommandCallback::On_vrl_listcvars()
{
	const int count = ccb->m_iCount;
	for (int i = 0; i < count; i++)
	{
		const BlockedCvar& entry = ccb->m_Cvars[i];
		isp->PrintfConsole("[%d] %s %s %d", i, entry.szName, entry.szValue, entry.iMode);
	}
}

void CCommandCallback::On_vrl_registercvar()
{
	if (isp->GetArgc() != 4)
	{
		isp->PrintfConsole("%s ERROR: 3 Parameters are needed", "[VRL]");
		return;
	}
	const char* value = isp->GetArgv(2);
	ccb->InternRegisterCvar(isp->GetArgv(1), VrlReadFloat(value), ReadInt(isp->GetArgv(3)), value, 0);
	// Also after a refusal: the lookups rely on the order.
	ccb->SortCvars();
}

void CCommandCallback::On_vrl_removecvar()
{
	int index = ReadInt(isp->GetArgv(1));
	if (index < 0 || index >= ccb->m_iCount)
	{
		isp->PrintfConsole("[VRL] You need to enter a valid value");
		return;
	}
	// The default table stays whole.
	if (ccb->m_Cvars[index].bBuiltIn)
		return;
	// Shifting down keeps the order, so no sort is needed.
	memmove(&ccb->m_Cvars[index], &ccb->m_Cvars[index + 1],
		(ccb->m_iCount - index - 1) * sizeof(BlockedCvar));
	ccb->m_iCount--;
}

void CCommandCallback::On_vrl_wh()
{
	if (isp->GetArgc() == 1)
	{
		isp->PrintfConsole("[VRL] AntiWallhack is %s", StateText(caw->IsEnabled()));
		return;
	}
	caw->SetEnabled(ReadInt(isp->GetArgv(1)) != 0);
}

void CCommandCallback::On_vrl_antinoflash()
{
	if (isp->GetArgc() == 1)
	{
		isp->PrintfConsole("[VRL] AntiNoFlash is %s", StateText(canf->IsEnabled()));
		return;
	}
	canf->SetEnabled(ReadInt(isp->GetArgv(1)) != 0);
}

// On an engine that cannot ask the check stays off (CCvarBlock::SetEnabled),
// and both the state line and a command to enable it say why.
void CCommandCallback::on_vrl_cvarcheck()
{
	static const char cannotAsk[] = "the engine cannot ask clients for their variables";
	if (isp->GetArgc() == 1)
	{
		if (ccb->m_bCannotAsk)
			isp->PrintfConsole("[VRL] CvarCheck is disabled: %s", cannotAsk);
		else
			isp->PrintfConsole("[VRL] CvarCheck is %s", StateText(ccb->IsEnabled()));
		return;
	}
	int action = ReadInt(isp->GetArgv(1));
	if (action != 0)
	{
		ccb->SetEnabled(true);
		ccb->m_iAction = action;
		if (ccb->m_bCannotAsk)
			isp->PrintfConsole("[VRL] CvarCheck stays disabled: %s", cannotAsk);
	}
	else
		ccb->SetEnabled(false);
}

void CCommandCallback::On_vrl_showheadrev()
{
	if (cus->m_iHeadRevision > VRL_REVISION)
		isp->PrintfConsole("Update available!");
	isp->PrintfConsole("Your revision: %d\nHeadRevision: %d", VRL_REVISION, cus->m_iHeadRevision);
}

void CCommandCallback::on_vrl_rcon()
{
	if (isp->GetArgc() == 1)
	{
		isp->PrintfConsole("[VRL] RconLock is %s", StateText(crl->IsEnabled()));
		return;
	}
	bool on = ReadInt(isp->GetArgv(1)) != 0;
	if (!crl->IsEnabled())
		crl->SetEnabled(on);
	else if (on)
		crl->SetEnabled(true);
	else
	{
		// Once armed the lock stays armed until the process ends.
		isp->PrintfConsole("[VRL] You can't turn RconLock off while running. You need to deactivate RconLock in the configfile and restart the server.");
	}
}
