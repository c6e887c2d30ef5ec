#ifndef VRL_SCENARIO_H
#define VRL_SCENARIO_H

// A scenario as read from its file: the server, the map, the clients, what
// happens at which frame and what must hold. Every reference to a client is
// resolved to its index in Clients; frames are checked against the length.

#include <string>
#include <vector>

enum
{
	SCENARIO_MAX_SLOTS = 64,
	SCENARIO_MAX_FRAMES = 1000000,
	SCENARIO_ALL = -1,      // a flash to every client
	SCENARIO_END = -1,      // a range that runs to the last frame played
	SCENARIO_NEVER = -1,    // an answer delay: the client never answers
	SCENARIO_KEEP = -2,     // a state action leaves this part as it is
	SCENARIO_MAX_ANSWER_DELAY = 100000,
	// GoldSrc engine tables: the full one, and the shortest the libraries
	// can start on (the entries up to 140 are the older engines' too).
	SCENARIO_ENGINE_ENTRIES = 157,
	SCENARIO_MIN_ENGINE_ENTRIES = 141,
};

struct ScenarioServer
{
	int iSlots = 32;
	float flFrameTime = 0.01f;
	int iFrames = 1000;
	int iAnswerDelay = 1;   // frames until a client answers a cvar query
	std::string strMap = "vrl_scenario";
	// GoldSrc: the engine table ends before this entry, as an older
	// engine's (directive engine_table N).
	int iEngineEntries = SCENARIO_ENGINE_ENTRIES;
};

struct ScenarioBox
{
	int iLine;
	std::string strClass;   // "worldspawn": part of the world; else an entity
	float vecMins[3];
	float vecMaxs[3];
};

struct ScenarioCvar
{
	std::string strName;
	std::string strValue;
};

struct ScenarioClient
{
	int iLine;
	std::string strName;
	std::string strAuthId;           // given, or "STEAM_0:0:<1000 + slot>"
	int iTeam = 0;
	int iPing = 0;
	std::string strInterp = "0.1";   // the answer to the interpolation query
	std::vector<ScenarioCvar> Cvars;
	float vecStart[3] = { 0.0f, 0.0f, 36.0f };
	int iJoinFrame = 0;
	int iAnswerDelay = 0;            // frames; 0: the server's; SCENARIO_NEVER
	// A bot joins through the game table, as a bot plugin has it join; a
	// game's bot ("gamebot") through the game's own functions, which a
	// library in front of the game does not see (GoldSrc).
	bool bGameBot = false;
	bool IsBot() const { return strAuthId == "BOT"; }
	bool IsRelay() const { return strAuthId == "HLTV"; }
};

struct ScenarioPoint
{
	float vec[3];
};

enum ScenarioWalkMode
{
	WALK_ONCE,              // to the last point, then stand
	WALK_LOOP,              // last point back to the first, around again
	WALK_BOUNCE,            // first to last and back, again and again
};

struct ScenarioAction
{
	enum Kind
	{
		JOIN,               // connect and enter (iClient)
		LEAVE,
		PLACE,              // stand at vec, any walk ends
		WALK,               // speed, mode, points
		STOP,
		FLASH,              // iClient or SCENARIO_ALL; hold, fade, alpha
		CONSOLE,            // server console text
		COMMAND,            // client command line
		PING,
		TEAM,
		SETCVAR,            // the client's answer for a cvar from now on
		MAP,                // a map change to strText (only at a frame from 1 on)
		RENAME,             // the client's name becomes strText
		STATE,              // deadflag, solid, spectator, watched player
		ANSWERDELAY,        // frames until the client answers, or SCENARIO_NEVER
	};
	int iLine;
	int iFrame;             // 0: during the set-up, before frame 1
	Kind eKind;
	int iClient = 0;
	int iValue = 0;         // ping, team, alpha
	float flSpeed = 0.0f;
	float flHold = 0.0f;    // seconds
	float flFade = 0.0f;    // seconds
	ScenarioWalkMode eMode = WALK_ONCE;
	float vec[3] = { 0.0f, 0.0f, 0.0f };
	std::vector<ScenarioPoint> Points;
	std::string strText;    // console or command line; cvar name
	std::string strValue;   // cvar value
	// A state action: each part SCENARIO_KEEP or the new value.
	int iDeadFlag = SCENARIO_KEEP;   // DEAD_NO, DEAD_DYING, DEAD_DEAD
	int iSolid = SCENARIO_KEEP;      // 1 solid, 0 not
	int iSpectator = SCENARIO_KEEP;  // 1 spectator, 0 player
	int iWatched = SCENARIO_KEEP;    // slot watched, 0 nobody
};

struct ScenarioExpect
{
	enum Kind
	{
		SENT,               // target in viewer's update, every frame of the range
		WITHHELD,           // target left out of it, every frame
		NOBODY,             // every other player left out, every frame
		EVERYBODY,          // every other player in game sent, every frame
		KICK,               // a kick of iViewer whose reason holds strText
		CHAT,               // a chat line holding strText
		CONSOLE,            // a console line holding strText
		LOG,                // a log line holding strText
		CLIENT,             // a line in iViewer's console holding strText
		QUERY,              // a query for the cvar strText sent to iViewer
		VALUE,              // the server variable strName is strText, every frame
	};
	int iLine;
	int iFirst;
	int iLast;              // SCENARIO_END: to the last frame
	Kind eKind;
	bool bNever = false;    // "no": the event must not happen in the range
	int iCount = -1;        // an event kind exactly this often in the range; -1: at least once
	int iViewer = 0;        // viewer, or the kicked client
	int iTarget = 0;
	std::vector<int> Except;  // nobody/everybody: players the rule leaves out
	std::string strText;
	std::string strName;    // VALUE: the server variable
	std::string strSource;  // the line as written, for messages

	bool IsPerFrame() const { return eKind == SENT || eKind == WITHHELD || eKind == NOBODY || eKind == EVERYBODY || eKind == VALUE; }
};

struct Scenario
{
	std::string strFile;
	ScenarioServer Server;
	std::vector<ScenarioCvar> DefaultCvars;
	std::vector<ScenarioBox> Boxes;
	std::vector<ScenarioClient> Clients;   // client i has slot i + 1
	std::vector<ScenarioAction> Actions;   // by frame, file order within one frame
	std::vector<ScenarioExpect> Expects;

	int FindClient(const std::string& name) const;
};

#endif
