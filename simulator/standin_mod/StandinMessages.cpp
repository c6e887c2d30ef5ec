// The game's user messages, registered as Counter-Strike registers them:
// in this order the engine numbers the text message 77 and the screen fade
// 98. Sizes in bytes, -1 for a message of variable size.

#include "StandinGame.h"

namespace
{
struct UserMessage
{
	const char* pszName;
	int iSize;
};

const UserMessage g_Messages[] = {
	{ "VoiceMask", 8 }, { "ReqState", 0 }, { "CurWeapon", 3 }, { "Geiger", 1 }, { "Flashlight", 2 },
	{ "FlashBat", 1 }, { "Health", 1 }, { "Damage", 12 }, { "Battery", 2 }, { "Train", 1 },
	{ "HudTextPro", -1 }, { "HudText", -1 }, { "SayText", -1 }, { "TextMsg", -1 }, { "WeaponList", -1 },
	{ "ResetHUD", 0 }, { "InitHUD", 0 }, { "ViewMode", 0 }, { "GameTitle", 1 }, { "DeathMsg", -1 },
	{ "ScoreAttrib", 2 }, { "ScoreInfo", 9 }, { "TeamInfo", -1 }, { "TeamScore", -1 }, { "GameMode", 1 },
	{ "MOTD", -1 }, { "ServerName", -1 }, { "AmmoPickup", 2 }, { "WeapPickup", 1 }, { "ItemPickup", -1 },
	{ "HideWeapon", 1 }, { "SetFOV", 1 }, { "ShowMenu", -1 }, { "ScreenShake", 6 }, { "ScreenFade", 10 },
};
} // namespace

void StandinRegisterMessages()
{
	if (!g_bStandinHasEngine || !g_StandinEngine.pfnRegUserMsg)
		return;
	for (const UserMessage& message : g_Messages)
		g_StandinEngine.pfnRegUserMsg(message.pszName, message.iSize);
}
