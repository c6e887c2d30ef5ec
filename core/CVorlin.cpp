#include "CVorlin.h"

#include "BranchHint.h"
#include "CCommandCallback.h"
#include "CPlayer.h"
#include "CPlayerManager.h"
#include "IServerPlugin.h"
#include "TextLine.h"
#include "Version.h"

#include <float.h>
#include <string.h>

CVorlin g_CVorlin;

CVorlin::CVorlin()
	: m_pPlugin(0), m_pAntiWallhack(0), m_pAntiNoFlash(0), m_pCvarBlock(0), m_pUpdateSystem(0),
	  m_pRconLock(0), m_bInited(false)
{
}

void CVorlin::Init(IServerPlugin* plugin)
{
	VrlForgetTransmitViews();
	m_pPlugin = plugin;
	m_pAntiWallhack = &m_AntiWallhack;
	m_pAntiNoFlash = &m_AntiNoFlash;
	m_pCvarBlock = &m_CvarBlock;
	m_pUpdateSystem = &m_UpdateSystem;
	m_pRconLock = &m_RconLock;
	m_Clock.Reset();

	m_pAntiWallhack->Init(plugin);
	m_pAntiNoFlash->Init(plugin);
	m_pCvarBlock->Init(plugin);
	m_pUpdateSystem->Init(plugin);
	m_pRconLock->Init(plugin);

	CCommandCallback::isp = plugin;
	CCommandCallback::ccb = m_pCvarBlock;
	CCommandCallback::caw = m_pAntiWallhack;
	CCommandCallback::canf = m_pAntiNoFlash;
	CCommandCallback::cus = m_pUpdateSystem;
	CCommandCallback::crl = m_pRconLock;

	plugin->RegisterCommandCallback("vorlin", CCommandCallback::On_vorlin);
	plugin->RegisterCommandCallback("vrl_listcvars", CCommandCallback::On_vrl_listcvars);
	plugin->RegisterCommandCallback("vrl_registercvar", CCommandCallback::On_vrl_registercvar);
	plugin->RegisterCommandCallback("vrl_removecvar", CCommandCallback::On_vrl_removecvar);
	plugin->RegisterCommandCallback("vrl_wh", CCommandCallback::On_vrl_wh);
	plugin->RegisterCommandCallback("vrl_antinoflash", CCommandCallback::On_vrl_antinoflash);
	plugin->RegisterCommandCallback("vrl_cvarcheck", CCommandCallback::on_vrl_cvarcheck);
	plugin->RegisterCommandCallback("showheadrev", CCommandCallback::On_vrl_showheadrev);
	plugin->RegisterCommandCallback("vrl_rcon", CCommandCallback::on_vrl_rcon);
}

void CVorlin::OnRunFrame()
{
	VrlForgetTransmitViews();
	// The snapshot comes before any frame work, so a lock armed by the
	// configuration compares against the first-frame password.
	if (!m_bInited)
	{
		m_pRconLock->InitLate(m_pPlugin);
		m_bInited = true;
	}
	// A clock that went back started a new map: the timers set on the
	// earlier one end with it (a flash reported there too).
	if (m_Clock.WentBack(m_pPlugin->GetTime()))
	{
		m_pAntiNoFlash->ClearCache();
		m_pAntiWallhack->OnNewMap();
		m_pCvarBlock->OnNewMap();
		m_pUpdateSystem->OnNewMap();
	}
	m_pAntiWallhack->RunFrame();
	m_pCvarBlock->RunFrame();
	m_pRconLock->RunFrame();
}

void CVorlin::OnJoinGame(CPlayer* p)
{
	VrlForgetTransmitViews();
	if (!p)
		return;
	m_pAntiNoFlash->OnJoinGame(p);
}

void CVorlin::OnLeaveGame(CPlayer* p)
{
	VrlForgetTransmitViews();
	if (!p)
		return;
	m_pCvarBlock->OnLeaveGame(p);
	m_pAntiNoFlash->OnLeaveGame(p);
}

void CVorlin::OnPlayerFlash(CPlayer* p, float flashEnd)
{
	VrlForgetTransmitViews();
	m_pAntiNoFlash->OnPlayerFlash(p, flashEnd);
}

// Client console replies go to the asking player's console.
VRL_PRINTF(2, 3) static void ReplyToPlayer(void* ctx, const char* fmt, ...)
{
	char text[VRL_TEXT_SIZE];
	va_list ap;
	va_start(ap, fmt);
	VrlFormat(text, fmt, ap);
	va_end(ap);
	((CPlayer*)ctx)->PrintConsole("%s", text);
}

bool CVorlin::OnClientCommand(CPlayer* p)
{
	VrlForgetTransmitViews();
	if (!p)
		return false;
	if (!p->m_bInUse)
		return true;
	if (strcmp(m_pPlugin->GetArgv(0), "vorlin") != 0)
		return false;
	VrlReplyVorlin(m_pPlugin->GetArgv(1), __DATE__, __TIME__, ReplyToPlayer, p);
	return true;
}

// The interpolation time the prediction may use: the client's answer, but
// no more than an honest client can have, and the default for an answer no
// client can have (negative, infinite or not a number).
static float HonestInterp(float value)
{
	if (!(value >= 0.0f) || value > FLT_MAX)
		return VRL_INTERP_DEFAULT;
	return value < VRL_INTERP_MAX ? value : VRL_INTERP_MAX;
}

void CVorlin::OnCvarValue(CPlayer* p, const char* name, float value, const char* text, bool ok)
{
	VrlForgetTransmitViews();
	if (!p || !p->m_bInUse)
		return;
	if (strcmp(name, VRL_INTERP_CVAR) == 0)
	{
		p->m_flInterp = HonestInterp(value);
		return;
	}
	m_pCvarBlock->OnCvarValue(p, name, value, text, ok);
}

// The viewer's own tests, in their order, and what the tests after them
// need of him. Apart, since it runs once per viewer and generation.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
static void MakeView(CVorlin* vorlin, CPlayer* viewer, CTransmitView* view)
{
	view->m_uGeneration = g_uTransmitGeneration;
	if (!viewer->m_bInUse)
		view->m_iVerdict = CTransmitView::SEND_ALL;
	else if (viewer->m_bIsBot)
		view->m_iVerdict = CTransmitView::SEND_NONE;
	else if (viewer->IsSpec())
		view->m_iVerdict = CTransmitView::SEND_ALL;
	else if (viewer->m_bIsHLTV)
		view->m_iVerdict = CTransmitView::SEND_ALL;
	else
		view->m_iVerdict = CTransmitView::TEST_EACH;
	if (view->m_iVerdict != CTransmitView::TEST_EACH)
		return;

	// A dead, non-solid viewer sees what the player he watches may see.
	CPlayer* eyes = viewer;
	if (!viewer->IsAlive())
	{
		CPlayer* watched = g_CPlayerManager.GetSpectatedPlayerByPlayer(viewer);
		if (watched && !viewer->IsSolid())
			eyes = watched;
	}
	view->m_bFlashEndsLater = vorlin->m_AntiNoFlash.FlashEndsLater(eyes);
	vorlin->m_AntiWallhack.LookFrom(view, eyes);
}

// The flash and wall modules are reached as members: the module pointers
// point at them from Init on, and members are found without a load.
bool CVorlin::CheckTransmit(CPlayer* viewer, int entIndex)
{
	if (entIndex < 1 || entIndex > g_CPlayerManager.m_iMaxClients)
		return true;
	CPlayer* target = &g_CPlayerManager.m_pPlayers[entIndex];
	if (!target->m_bInUse)
		return true;
	if (VRL_UNLIKELY(!viewer))
		return true;
	if (VRL_UNLIKELY(viewer == target))
		return true;
	// Not in use, a bot, a spectator, a relay: decided by the viewer alone.
	CTransmitView* view = &viewer->m_TransmitView;
	if (VRL_UNLIKELY(view->m_uGeneration != g_uTransmitGeneration))
		MakeView(this, viewer, view);
	if (view->m_iVerdict != CTransmitView::TEST_EACH)
		return view->m_iVerdict == CTransmitView::SEND_ALL;
	if (target->m_bIsBot)
		return true;
	if (view->m_bFlashEndsLater && m_AntiNoFlash.m_bEnabled)
		return false;
	return m_AntiWallhack.IsSeen(view, target);
}

void CVorlin::Pause()
{
	VrlForgetTransmitViews();
	m_pAntiWallhack->Pause();
	m_pAntiNoFlash->Pause();
	m_pCvarBlock->Pause();
	m_pUpdateSystem->Pause();
	m_pRconLock->Pause();
}

void CVorlin::UnPause()
{
	VrlForgetTransmitViews();
	m_pAntiWallhack->UnPause();
	m_pAntiNoFlash->UnPause();
	m_pCvarBlock->UnPause();
	m_pUpdateSystem->UnPause();
	m_pRconLock->UnPause();
}
