#include "AuthId.h"

#include <string.h>

void VrlReadAuthId(const char* authId, bool* isBot, bool* isHLTV)
{
	*isBot = authId && strcmp(authId, "BOT") == 0;
	*isHLTV = authId && !*isBot && strcmp(authId, "HLTV") == 0;
}
