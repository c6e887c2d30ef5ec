#ifndef VRL_CCOMMANDCALLBACK_H
#define VRL_CCOMMANDCALLBACK_H

#include "FormatCheck.h"

class IServerPlugin;
class CCvarBlock;
class CAntiWallhack;
class CAntiNoFlash;
class CUpdateSystem;
class CRconLock;

// Handlers of the server console commands; the statics are set by
// CVorlin::Init before the commands are registered.
class CCommandCallback
{
public:
	static IServerPlugin* isp;
	static CCvarBlock* ccb;
	static CAntiWallhack* caw;
	static CAntiNoFlash* canf;
	static CUpdateSystem* cus;
	static CRconLock* crl;

	static void On_vorlin();
	static void On_vrl_listcvars();
	static void On_vrl_registercvar();
	static void On_vrl_removecvar();
	static void On_vrl_wh();
	static void On_vrl_antinoflash();
	static void on_vrl_cvarcheck();
	static void On_vrl_showheadrev();
	static void on_vrl_rcon();
};

// The replies of the vorlin command shared by its client and server forms.
// print receives each reply as one text without a line end.
typedef void (*VrlReplyFn)(void* ctx, const char* fmt, ...) VRL_PRINTF(2, 3);
void VrlReplyVorlin(const char* sub, const char* compiledDate, const char* compiledTime,
	VrlReplyFn print, void* ctx);

#endif
