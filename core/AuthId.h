#ifndef VRL_AUTHID_H
#define VRL_AUTHID_H

enum
{
	VRL_AUTHID_SIZE = 64, // a player record's copy of the auth id, the NUL included
};

// The one bot rule of every binding: a client is a bot when the engine made
// him itself (a fake client) or his auth id is one the engines give only to
// such clients, whole and case-sensitive: "BOT", or Xash3D's "ID_BOT". The
// auth id counts on its own, as a game may clear the engine's flag before
// the library looks. A relay is never a bot; each binding finds its relays.
bool VrlIsBot(const char* authId, bool fakeClient);

// GoldSrc's reading of a client: exactly "HLTV" is a relay; a bot as above
// otherwise. No auth id reads as an empty one.
void VrlReadAuthId(const char* authId, bool fakeClient, bool* isBot, bool* isHLTV);

// The engine's text copied into a record's buffer of VRL_AUTHID_SIZE bytes,
// cut to fit; no auth id gives an empty text.
void VrlCopyAuthId(char* dest, const char* authId);

#endif
