#ifndef VRL_SCENARIORUNNER_H
#define VRL_SCENARIORUNNER_H

// Plays a scenario through the real library in a server simulator (the
// GoldSrc one with vorlin_gs in front of the stand-in mod, or the Source one
// with vorlin_src in front of the stand-in game): builds the map, connects the clients, moves
// them frame by frame, carries out the timed actions, watches every
// decision the library makes about a player entity, checks the
// expectations and gathers the figures of the summary.

#include "HidingAudit.h"
#include "MatchServer.h"
#include "Scenario.h"
#include "Walk.h"

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

struct PictureRequest
{
	std::string strViewer;
	int iFrame = 0;
	std::string strPath;
};

enum MatchEngine
{
	MATCH_GOLDSRC,              // vorlin_gs in the GoldSrc simulator
	MATCH_SOURCE,               // vorlin_src in the Source simulator, by the server-plugin loader
	MATCH_SOURCE_METAMOD,       // the same, by Metamod:Source
};

struct RunOptions
{
	MatchEngine eEngine = MATCH_GOLDSRC;
	std::string strShim;        // the library the simulator loads (vorlin_gs.so, vorlin_src.so)
	std::string strStandin;     // the stand-in mod or game behind it
	std::string strGameDir;     // where the shim finds the mod
	int iFrames = 0;            // 0: the scenario's length; else at most this many
	bool bAudit = true;         // the hiding audit over every wall-decided pair
	int iAuditGrid = 3;         // sample points per axis of the target's box
	bool bUpdatesByEntity = false; // GoldSrc: the updates asked entity by entity across the clients
	std::vector<PictureRequest> Pictures;
	FILE* pProgress = nullptr;  // a line every tenth of the frames (null: none)
};

// Why a player entity was left out of a viewer's update, judged from
// outside the library.
enum WithheldReason
{
	WITHHELD_WALL,              // neither of the others
	WITHHELD_FLASH,             // the scenario flashed the viewer fully and the hold lasts
	WITHHELD_BOT_VIEWER,        // the viewer is a bot
};

struct ScenarioEvent
{
	int iFrame;
	std::string strText;
};

struct MatchStats
{
	int iFramesPlayed = 0;
	long long llUpdates = 0;        // client updates (one viewer, one frame)
	long long llAsked = 0;          // other players' entities asked about
	long long llSent = 0;
	long long llWithheld = 0;
	long long llWithheldBy[3] = { 0, 0, 0 };
	long long llFromMemory = 0;     // withheld by wall without a trace: the pair memory answered
	long long llTracedDecisions = 0;
	long long llTraces = 0;         // pfnTraceLine calls of the library
	long long llQueries = 0;
	long long llAnswers = 0;
	std::vector<MatchKick> Kicks;
	std::vector<ScenarioEvent> ChatLines;
	long long llConsoleLines = 0;
	std::vector<float> FrameSeconds;      // inside the library, traces excluded, per frame
	std::vector<float> FrameTraceSeconds; // inside its traces, per frame
	float flClockReading = 0.0f;          // seconds per clock reading, taken out of both
	int iPassed = 0;
	int iFailed = 0;
	int iNotReached = 0;
	std::vector<std::string> Failures;
	std::vector<std::string> SimErrors;
	std::vector<std::string> Notes;       // actions that could not be carried out
	std::vector<std::string> Pictures;    // files written
	std::vector<ScenarioEvent> MapChanges; // frame and map of each change
};

class CScenarioRunner : private IMatchWatch
{
public:
	CScenarioRunner(const Scenario& scenario, const RunOptions& options);
	~CScenarioRunner();
	CScenarioRunner(const CScenarioRunner&) = delete;
	CScenarioRunner& operator=(const CScenarioRunner&) = delete;

	// False when the simulator could not load or start the library (see
	// LoadError); otherwise the match was played and Passed tells.
	bool Run();
	const std::string& LoadError() const { return m_strLoadError; }
	bool Passed() const;
	const MatchStats& Stats() const { return m_Stats; }
	const CHidingAudit* Audit() const { return m_pAudit.get(); }
	// The hash of every trace and update answer of the match; null where
	// the server keeps none.
	const CSimDigest* Digest() const { return m_pServer->Digest(); }
	void PrintSummary(FILE* out) const;

private:
	enum
	{
		DECISION_NONE = 0,
		DECISION_SENT = 1,
		DECISION_WITHHELD = 2,
	};

	struct Player
	{
		float vecPos[3];
		float flFlashEnd;        // server time; 0 when not flashed
		CWalk Walk;
	};

	struct ExpectState
	{
		bool bMatched = false;
		bool bFailed = false;
		int iCount = 0;          // events seen, for a counted expectation
		std::string strDetail;
	};

	// IMatchWatch
	void OnDecision(int iEnt, int iHost, bool bSent, int iTraces) override;

	bool Load();
	void BuildMap();
	void BuildBoxes();
	void ChangeMap(const ScenarioAction& action);
	void CheckValue(const ScenarioExpect& expect, ExpectState* state, int frame);
	void Join(int slot, int line);
	void Apply(const ScenarioAction& action);
	void Note(int line, const std::string& text);
	void MovePlayers();
	void Harvest(int frame);
	void CheckFrame(int frame);
	void CheckDecisions(const ScenarioExpect& expect, ExpectState* state, int frame);
	void CheckEvents(const ScenarioExpect& expect, ExpectState* state, int frame);
	void Finish();
	void WritePictures(int frame);
	void Progress(int frame);

	bool IsFlashed(int slot) const;
	// The player through whose eyes viewer sees (himself, or whom he watches dead).
	int SeenThrough(int viewer) const;
	// eyes: SeenThrough(viewer).
	WithheldReason ReasonFor(int viewer, int eyes) const;
	const char* Name(int slot) const;
	int Decision(int viewer, int target) const { return m_Decisions[viewer * (m_iSlots + 1) + target]; }
	bool InGame(int slot) const { return m_pServer->IsInGame(slot); }

	const Scenario& m_Scenario;
	RunOptions m_Options;
	std::unique_ptr<IMatchServer> m_pServer;
	std::unique_ptr<CHidingAudit> m_pAudit;
	int m_iSlots;
	int m_iFrames;               // frames to play
	int m_iFrame;                // the frame being played
	size_t m_iNextAction;
	std::vector<Player> m_Players;        // by slot
	std::vector<unsigned char> m_Decisions; // [viewer][target] of this frame
	std::vector<bool> m_HasUpdate;        // by viewer, this frame
	std::vector<ExpectState> m_Expects;
	// This frame's events, for the expectations.
	MatchRecords m_FrameRecords;          // kicks, chat, log, queries as the server gave them
	std::vector<std::string> m_FrameConsole;
	std::vector<MatchClientLine> m_FrameClient;   // client console lines
	std::string m_strConsoleTail;         // console text after the last line end
	std::string m_strLoadError;
	MatchStats m_Stats;
	int m_iNextProgress;
};

#endif
