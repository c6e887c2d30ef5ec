#ifndef VRL_AUTHID_H
#define VRL_AUTHID_H

// The bot and relay flags of a player record from the client's auth id,
// compared whole and case-sensitively: exactly "BOT" is a bot, exactly
// "HLTV" a relay; anything else, or no auth id, is neither.
void VrlReadAuthId(const char* authId, bool* isBot, bool* isHLTV);

#endif
