#ifndef VRL_FUZZSERVER_H
#define VRL_FUZZSERVER_H

// The real vorlin_gs in the GoldSrc server simulator, in front of the
// stand-in mod, for the fuzz targets, and the invariants every target holds
// the library to. A broken invariant prints what broke and aborts, which
// libFuzzer reports as a crash with the input that did it.
//
// The library is loaded once per process, as a server loads it once:
// libFuzzer keeps its coverage counters inside the library and cannot have
// it unloaded. Each input starts with the clients connecting afresh and the
// library's switches set back by console commands.

#include "GoldSrcSim.h"

#include <string>
#include <vector>

// The variables the library checks by default, as a client is asked for them.
extern const char* const g_FuzzCheckedCvars[];
extern const int g_iFuzzCheckedCvarCount;

class CFuzzServer
{
public:
	// The server of this process, loaded at the first call (clients and
	// frameTime are those of the first call), ready for a new input:
	// clients "P1".."Pn" connected afresh (slot i is "Pi", teams alternate,
	// in the open), the check announcing, the wall and flash watch on.
	static CFuzzServer& ForInput(int clients, float frameTime);

	CGoldSrcSim& Sim() { return m_Sim; }

	// A server frame, then every invariant on what the library did in it.
	void Frame();
	void Frames(int count);
	// Typed at the server console, then the invariants.
	void Console(const std::string& line);
	// Every invariant on what was recorded since the last check; clears it.
	void Check();

	// Aborts with the message and the offending text shown byte by byte.
	[[noreturn]] static void Broken(const std::string& what, const std::string& text);

	// The game itself writes messages out of order: those engine faults
	// are its own, not the library's.
	void GameMakesMessageFaults() { m_bGameFaults = true; }

	// What the checks saw, kept for the target until it clears them.
	std::vector<SimCvarQuery> m_Queries;
	std::vector<std::string> m_Chat;        // the text of each chat message

	// Text from outside (a client's words or answers): a line break of it
	// must not reach any line the library prints. Kept for the input.
	void Outside(const std::string& text);

private:
	CFuzzServer(int clients, float frameTime);
	void BeginInput();
	void CheckLine(const char* where, const std::string& text, bool chat);
	bool FromOutside(const std::string& text, size_t lineBreak) const;
	void LearnOwnTexts();
	void CheckServerCommand(const std::string& text);

	CGoldSrcSim m_Sim;
	int m_iClients;
	bool m_bGameFaults = false;
	std::vector<std::string> m_Outside;
	std::vector<std::string> m_OwnTexts;  // the library's own replies of several lines
};

// "word" with each byte that is not printable shown as \xHH.
std::string FuzzShown(const std::string& text);

#endif
