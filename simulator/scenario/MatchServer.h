#ifndef VRL_MATCHSERVER_H
#define VRL_MATCHSERVER_H

// The server a scenario is played on: the GoldSrc simulator with vorlin_gs
// in front of the stand-in mod, or the Source simulator with vorlin_src in
// front of the stand-in game. The runner speaks the scenario's terms (its
// teams, positions, flashes and states); each server puts them into its
// engine's and game's terms.

#include "LibraryClock.h"
#include "Scenario.h"
#include "SimDigest.h"
#include "SimWorld.h"

#include <string>
#include <vector>

// Told of every decision about a player entity in a client's update.
class IMatchWatch
{
public:
	// traces: the library's traces for this decision; -1 when not known.
	virtual void OnDecision(int iEnt, int iHost, bool bSent, int iTraces) = 0;

protected:
	~IMatchWatch() {}
};

struct MatchServerOptions
{
	std::string strLibrary;     // the library under test
	std::string strStandin;     // the stand-in game or mod behind it
	std::string strGameDir;     // GoldSrc: where the shim finds the mod
	int iSlots = 0;
	int iEntities = 0;          // GoldSrc: entity slots in all
	float flFrameTime = 0.0f;
	int iAnswerDelay = 1;
	bool bUpdatesByEntity = false; // GoldSrc: ask entity by entity across the clients
	int iEngineEntries = SCENARIO_ENGINE_ENTRIES; // GoldSrc: the engine table ends before this entry
};

// A player as the audit and the pictures see him, in world coordinates.
struct MatchPlayerView
{
	float vecOrigin[3];
	float vecEye[3];
	float vecAbsMins[3];
	float vecAbsMaxs[3];
	int iTeam;                  // the scenario's team number
	bool bSpectator;
	bool bWatchesOthers;        // dead without a body: sees as the player he watches
	int iWatched;
};

// The scenario's dead flags.
enum
{
	MATCH_DEAD_NO = 0,
	MATCH_DEAD_DYING = 1,
};

// The velocity of a player standing still.
const float MATCH_STILL[3] = { 0.0f, 0.0f, 0.0f };

// A flash above this alpha leaves the screen white: a full flash.
const int MATCH_FULL_FLASH_ALPHA = 250;

struct MatchKick
{
	int iFrame;
	int iSlot;
	int iUserId;
	std::string strName;
	std::string strReason;
};

// Text in one client's console, or the name of a cvar he was asked for.
struct MatchClientLine
{
	int iSlot;
	std::string strText;
};

// What one frame left in the server's records.
struct MatchRecords
{
	std::vector<MatchKick> Kicks;
	std::vector<std::string> Chat;
	std::string strConsole;
	std::vector<std::string> Log;
	std::vector<MatchClientLine> ClientLines; // text, not yet split into lines
	std::vector<MatchClientLine> Queries;     // cvar names asked
	long long llAnswers = 0;
	std::vector<std::string> Errors;
};

class IMatchServer
{
public:
	virtual ~IMatchServer() {}

	virtual bool Load(const MatchServerOptions& options, IMatchWatch* watch, std::string* error) = 0;
	virtual void SetDefaultClientCvar(const char* name, const char* value) = 0;
	virtual bool StartMap(const char* name) = 0;
	virtual void AddWorldBox(const float* absMins, const float* absMaxs) = 0;
	virtual bool AddEntityBox(const char* className, const float* absMins, const float* absMaxs) = 0;

	virtual bool IsConnected(int slot) const = 0;
	virtual bool IsInGame(int slot) const = 0;
	// Connects the client into slot at pos, standing still; false when refused.
	// On GoldSrc a game's bot joins through the game's own functions.
	virtual bool Join(int slot, const ScenarioClient& client, const float* pos) = 0;
	virtual void Disconnect(int slot) = 0;
	virtual int GetTeam(int slot) const = 0;
	virtual void SetTeam(int slot, int team) = 0;
	virtual void SetPing(int slot, int ms) = 0;
	// False when the server cannot hold a client's answers apart.
	virtual bool SetAnswerDelay(int slot, int frames) = 0;
	virtual void SetClientCvar(int slot, const char* name, const char* value) = 0;
	virtual void Rename(int slot, const char* name) = 0;
	virtual void ClientCommand(int slot, const char* line) = 0;
	virtual void Move(int slot, const float* pos, const float* velocity) = 0;
	// Each part SCENARIO_KEEP or the scenario's value.
	virtual void SetState(int slot, int deadFlag, int solid, int spectator, int watched) = 0;
	// Spawned afresh on a new map: alive, solid, playing, on team, at pos.
	virtual void Respawn(int slot, int team, const float* pos) = 0;

	// The game's flash of slot (0: everybody): fade and hold in seconds,
	// peak alpha 0..255. *end is the flash end the library should hold by
	// the engine's rule (0 for none); it stays as it was when the rule
	// leaves a running flash alone. False when the game refused it.
	virtual bool Flash(int slot, float fade, float hold, int alpha, float* end) = 0;

	virtual void ServerConsole(const char* text) = 0;
	virtual void RunFrame() = 0;
	virtual float GetTime() const = 0;
	virtual const char* GetCvar(const char* name) const = 0;
	virtual MatchPlayerView View(int slot) const = 0;
	virtual CSimWorld& World() = 0;
	// The frame's records, which the server then forgets.
	virtual void Harvest(MatchRecords* records) = 0;
	// Null where the server offers none.
	virtual const CSimDigest* Digest() const = 0;
	virtual const CLibraryClock* Clock() const = 0;
	// The library's traces so far; -1 when not counted.
	virtual long long Traces() const = 0;
};

IMatchServer* NewGoldSrcMatchServer();
#if defined(VRL_MATCH_SOURCE)
IMatchServer* NewSourceMatchServer(bool metamod);
// The scenario in the Source game's names (the interpolation variable,
// the checked variable of the match).
void TranslateScenarioForSource(Scenario* scenario);
#endif

#endif
