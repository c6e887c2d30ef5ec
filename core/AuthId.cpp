/*
 * Tells bots and relays from other clients by exact auth id text, and copies that text cut to
 * size.
 */
#include "AuthId.h"

#include <string.h>

bool VrlIsBot(const char* authId, bool fakeClient)
{
	return fakeClient || (authId && (strcmp(authId, "BOT") == 0 || strcmp(authId, "ID_BOT") == 0));
}

void VrlReadAuthId(const char* authId, bool fakeClient, bool* isBot, bool* isHLTV)
{
	*isHLTV = authId && strcmp(authId, "HLTV") == 0;
	*isBot = !*isHLTV && VrlIsBot(authId, fakeClient);
}

void VrlCopyAuthId(char* dest, const char* authId)
{
	size_t len = authId ? strlen(authId) : 0;
	// A 70-character id keeps 63, leaving the last byte for the NUL.
	if (len > VRL_AUTHID_SIZE - 1)
		len = VRL_AUTHID_SIZE - 1;
	if (len)
		memcpy(dest, authId, len);
	dest[len] = '\0';
}
