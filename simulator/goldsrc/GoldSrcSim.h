#ifndef VRL_GOLDSRCSIM_H
#define VRL_GOLDSRCSIM_H

// A GoldSrc dedicated server in miniature, for tests: it loads a game
// library as the engine does and drives it as the engine does, recording
// everything the library asks of the engine. Deterministic: nothing waits,
// nothing depends on the clock, every loop is bounded.
//
// One simulator is active at a time (the engine table holds plain function
// pointers); Load makes it the active one, Unload or the destructor ends that.

#include "goldsrc_api.h"
#include "SimDigest.h"
#include "SimWatch.h"
#include "SimWorld.h"
#include "StandinApi.h"

#include <map>
#include <string>
#include <vector>

enum
{
	SIM_NEVER_ANSWERS = -1,        // a client answer delay: the client never answers
};

struct SimConfig
{
	std::string strGameLibrary;    // the library the engine loads (a shim, or the game itself)
	std::string strStandinLibrary; // stand-in to control; empty: the game library itself
	std::string strGameDir;        // what pfnGetGameDir reports (absolute, so no working directory matters)
	bool bUseEntityAPI2 = true;    // take DLL_FUNCTIONS through GetEntityAPI2, else GetEntityAPI
	int iMaxClients = 32;
	int iMaxEntities = 256;
	float flFrameTime = 0.01f;     // seconds added to the server time each frame
	float flMapStartTime = 1.0f;   // server time at each map start
	int iCvarAnswerDelay = 1;      // frames until a client answers a cvar query (at least 1)
	bool bPackForBots = false;     // the engine sends no updates to fake clients
	bool bDirectCvarWrite = true;  // the table has pfnCVarSetString; else the entry is null
	// The table an older engine gives: it ends before this entry, and what
	// follows it in memory is no code of the engine's (Metamod-P hands its
	// plugins a table null from 143 on when it takes the engine for an old
	// one).
	int iEngineEntries = GS_ENGINE_FUNCS_COUNT;
	// The engine asks client by client, every entity for one client before
	// the next; true asks entity by entity across the clients instead.
	bool bUpdatesByEntity = false;
	// What pfnIsDedicatedServer answers.
	bool bDedicated = true;
	std::string strLocalInfo;      // the local info buffer: \key\value pairs
};

// One value written into a user message.
struct SimMsgWrite
{
	enum Kind { BYTE, CHAR, SHORT, LONG, ANGLE, COORD, STRING, ENTITY };
	Kind eKind;
	int iValue;
	float flValue;
	std::string strValue;
};

struct SimUserMessage
{
	int iFrame;
	int iDest;
	int iType;
	int iReceiver;        // entity index of the receiver, 0 for none
	bool bHasOrigin;
	bool bSent;           // false: the engine dropped it (a fake client, no channel, no such message)
	std::vector<SimMsgWrite> Writes;
};

enum
{
	SIM_FIRST_USER_MESSAGE = 64,    // the engine's own message numbers lie below
	SIM_MAX_USER_MESSAGE_BYTES = 192, // the most a user message of variable size may carry
	SIM_VARIABLE_SIZE = -1,         // the registered size of a user message of variable size
};

// Message 77 as a client would show it.
struct SimTextMessage
{
	int iFrame;
	int iReceiver;        // 0: every client
	int iDest;            // the destination byte (HUD_PRINTTALK for chat)
	std::vector<std::string> Strings; // the strings as sent
	std::string strRendered; // "%s" filled, "#key" as "<loc:#key>", other % sequences as "<fmt:%x>"
};

// Message 98.
struct SimScreenFade
{
	int iFrame;
	float flTime;         // server time at the message's end
	int iReceiver;        // 0: every client
	int iDuration, iHoldTime, iFlags;
	int iRed, iGreen, iBlue, iAlpha;
	bool bComplete;       // three shorts and four bytes, nothing else
};

struct SimCvarQuery
{
	int iFrame;
	int iSlot;
	int iRequestId;
	std::string strName;
};

// An answer delivered to the game's pfnCvarValue2.
struct SimCvarAnswer
{
	int iFrame;
	int iSlot;
	int iRequestId;
	std::string strName;
	std::string strValue;
};

struct SimExecutedCommand
{
	enum Source { CONSOLE, BUFFER };
	enum Kind { BUILTIN, REGISTERED, CVAR, UNKNOWN };
	int iFrame;
	Source eSource;       // typed at the console, or from the command buffer
	Kind eKind;
	std::string strLine;  // the command's text as split off the buffer
	std::vector<std::string> Words;
};

struct SimKick
{
	int iFrame;
	int iSlot;
	int iUserId;
	std::string strName;
	std::string strReason;
};

struct SimBan
{
	int iFrame;
	int iUserId;
	std::string strLine;
};

struct SimLogLine
{
	int iFrame;
	int iType;            // the alert type (at_logged for log lines)
	std::string strText;
};

struct SimClientPrint
{
	int iFrame;
	int iSlot;
	int iType;
	std::string strText;
};

// One client update: which entities went to one client in one frame.
struct SimPackRecord
{
	int iFrame;
	int iViewer;
	std::vector<int> SentPlayers;     // player entities with a non-zero result
	std::vector<int> WithheldPlayers; // player entities with a 0 result
	std::vector<int> SentEntities;    // every entity with a non-zero result
};

// A call that reached the stand-in game library (a copy of its record).
struct SimGameCall
{
	int iKind;            // STANDIN_KIND_*
	int iEntry;
	int iEdict;
	int iOther;
	int iArg;
	float flTime;
	std::string strText1;
	std::string strText2;
};

class CGoldSrcSim
{
public:
	CGoldSrcSim();
	~CGoldSrcSim();
	CGoldSrcSim(const CGoldSrcSim&) = delete;
	CGoldSrcSim& operator=(const CGoldSrcSim&) = delete;

	// Loading, as the engine does: open the library, GiveFnptrsToDll with the
	// full table and the globals, the game tables, then pfnGameInit. False
	// with GetError() set when the library or an entry point is missing, or
	// when a table getter refused: the engine's own stop, which is no fault.
	bool Load(const SimConfig& config);
	// pfnGameShutdown, every client dropped, the console commands the
	// library registered withdrawn, the library closed.
	void Unload();
	bool IsLoaded() const { return m_pLibrary != nullptr; }
	const std::string& GetError() const { return m_strError; }
	const SimConfig& GetConfig() const { return m_Config; }

	// Map start: a running map is ended first, in the engine's order: every
	// fake client dropped (pfnClientDisconnect), pfnServerDeactivate,
	// pfnClientDisconnect for every client still connected whose entity has
	// private data, every entity's private data freed. The world is cleared,
	// "worldspawn" is created as entity 0, the server time is reset,
	// pfnServerActivate runs, and the humans still connected come back:
	// pfnClientConnect, the "player" entity, and pfnClientPutInServer for
	// those who were in the game (they load the map at once; one still
	// loading enters with EnterClient). Bots are gone: whoever made them
	// adds them again.
	bool StartMap(const char* mapName);
	int GetMapCount() const { return m_iMapCount; }

	// One server frame: the command buffer, due client answers, the time
	// step, pfnStartFrame, then every client's update (pfnAddToFullPack).
	void RunFrame();
	void RunFrames(int count);
	int GetFrame() const { return m_iFrame; }
	float GetTime() const { return m_pGlobals ? m_pGlobals->time : 0.0f; }
	void SetTime(float time);

	// Clients. Connect: a free slot (slot 0: the lowest), pfnClientConnect,
	// the "player" entity, pfnClientPutInServer (when enter), all through
	// the game table the engine holds. Returns the slot, or 0 when full,
	// refused or the slot is taken. Auth ids: "HLTV" for relays, any other
	// text as given; null: the engine reports no auth id for the client.
	// "BOT" makes a fake client as pfnCreateFakeClient does (FL_FAKECLIENT,
	// no connection), which then joins through the game table as a bot
	// plugin has it join.
	int ConnectClient(const char* name, const char* authId = "STEAM_0:0:1001", int slot = 0, bool enter = true);
	// A bot the game makes itself: the stand-in mod calls pfnCreateFakeClient
	// and then its own connect and put-in-server functions, past the game
	// table. The slot wanted (0: the lowest free); returns the slot, or 0.
	int AddGameBot(const char* name, int slot = 0);
	// A client made by pfnCreateFakeClient: it has no connection; the engine
	// stops on a cvar query to it and drops a message for one client to it.
	bool IsFakeClient(int slot) const;
	bool EnterClient(int slot);
	// pfnClientDisconnect (not for a client still loading: the engine tells
	// the game only of one who was put in), then the entity and its private
	// data are freed.
	bool DisconnectClient(int slot);
	bool IsConnected(int slot) const;
	bool IsInGame(int slot) const;
	int GetUserId(int slot) const;      // per connection, counting from 1; -1 for none
	int FindSlotByUserId(int userId) const;
	void SetPing(int slot, int ping);
	// New name: netname and info buffer set, then pfnClientUserInfoChanged.
	void RenameClient(int slot, const char* name);
	// Eye at origin + view_ofs; the box follows origin.
	void SetOrigin(int index, float x, float y, float z);
	// A player's state as the game keeps it in his entity: deadflag
	// (DEAD_NO, DEAD_DYING, DEAD_DEAD...), solid (SOLID_NOT leaves no body
	// for traces), FL_SPECTATOR in flags, and iuser2, the slot a dead player
	// or a spectator watches (0: nobody). False for a slot without a client.
	bool SetDeadFlag(int slot, int deadflag);
	bool SetSolid(int slot, int solid);
	bool SetSpectator(int slot, bool spectator);
	bool SetWatchedPlayer(int slot, int watched);

	// What a client says: the line is split into words as the engine does
	// (no ";" splitting: a client sends commands one by one); the words are
	// readable through pfnCmd_* during pfnClientCommand.
	void ClientCommand(int slot, const char* line);
	// The same with words given one by one (any bytes); Cmd_Args is the
	// words after the first, joined by single blanks.
	void ClientCommandWords(int slot, const std::vector<std::string>& words);

	// Client variables: what a client answers to pfnQueryClientCvarValue2.
	// A variable the client lacks gets "Bad CVAR request".
	void SetClientCvar(int slot, const char* name, const char* value);
	void RemoveClientCvar(int slot, const char* name);
	// Given to every client at connect.
	void SetDefaultClientCvar(const char* name, const char* value);
	// How many frames this client takes to answer a query: 0 (at connect)
	// the configured delay, SIM_NEVER_ANSWERS none at all.
	void SetClientAnswerDelay(int slot, int frames);
	// A raw answer the client sends without being asked, on the next frame.
	void InjectCvarAnswer(int slot, int requestId, const char* name, const char* value);
	const std::vector<SimCvarQuery>& CvarQueries() const { return m_CvarQueries; }
	const std::vector<SimCvarAnswer>& CvarAnswers() const { return m_CvarAnswers; }
	int PendingCvarAnswers() const { return (int)m_PendingAnswers.size(); }

	// Server console: typed text runs now, with the engine's splitting
	// (";" outside quotes and line ends separate commands; blanks separate
	// words; double quotes group a word).
	void ServerConsole(const char* text);
	// What pfnServerCommand does: appended to the command buffer, run at
	// the start of the next frame (or by ExecuteCommandBuffer).
	void AppendCommand(const char* text);
	void ExecuteCommandBuffer();
	const std::string& CommandBuffer() const { return m_strCommandBuffer; }
	const std::vector<SimExecutedCommand>& ExecutedCommands() const { return m_Executed; }
	// Each text the library gave pfnServerCommand, as given.
	const std::vector<std::string>& ServerCommandTexts() const { return m_ServerCommandTexts; }
	const std::vector<SimKick>& Kicks() const { return m_Kicks; }
	const std::vector<SimBan>& Bans() const { return m_Bans; }
	bool HasServerCommand(const char* name) const;
	const std::vector<std::string>& RegisteredCommands() const { return m_RegisteredOrder; }

	// Server variables (rcon_password and hostname exist from the start).
	void SetCvar(const char* name, const char* value);
	const char* GetCvar(const char* name) const;   // null when unknown
	const cvar_t* FindCvar(const char* name) const; // the record (the game's own once registered)

	// Entities. Create: an edict, classname set, then the library's export
	// named like the class with &edict->v. With a box the entity is solid
	// world geometry that traces hit (absolute mins/maxs). Returns the
	// entity index, or -1 when no edict is free.
	int CreateEntity(const char* className);
	int CreateBoxEntity(const char* className, const float* absMins, const float* absMaxs);
	// A box owned by entity 0 ("worldspawn").
	int AddWorldBox(const float* absMins, const float* absMaxs);
	void RemoveEntity(int index);
	bool LastCreateFoundExport() const { return m_bLastExportFound; }
	edict_t* GetEdict(int index) const;
	entvars_t* GetVars(int index) const;
	const char* GetString(string_t offset) const;
	string_t AllocString(const char* text);
	CSimWorld& World() { return m_World; }

	// Recordings.
	const std::string& ConsoleText() const { return m_strConsole; }  // every pfnServerPrint, joined
	const std::vector<std::string>& ServerPrints() const { return m_ServerPrints; } // each pfnServerPrint text
	bool ConsoleContains(const char* text) const;
	const std::vector<SimLogLine>& LogLines() const { return m_Log; }
	bool LogContains(const char* text) const;
	const std::vector<SimClientPrint>& ClientPrints() const { return m_ClientPrints; }
	// Every message the engine received, those it dropped included.
	const std::vector<SimUserMessage>& UserMessages() const { return m_Messages; }
	// The number pfnRegUserMsg gave the name, 0 when none.
	int UserMessageId(const char* name) const;
	const std::vector<SimTextMessage>& TextMessages() const { return m_TextMessages; }
	std::vector<std::string> ChatLines() const; // rendered HUD_PRINTTALK messages
	const std::vector<SimScreenFade>& ScreenFades() const { return m_Fades; }
	const std::vector<SimPackRecord>& PackRecords() const { return m_Packs; }
	// The player entities sent to viewer in the last frame that updated it.
	std::vector<int> LastSentPlayers(int viewer) const;
	bool WasSentLastFrame(int viewer, int target) const;
	// Engine faults the library caused (messages out of order, entries that
	// are not ours called, bad edicts...). Tests expect none.
	const std::vector<std::string>& Errors() const { return m_Errors; }
	void ClearRecords();

	// An observer of the calls into the library and of its traces (null:
	// none); set before Load to see every call, cleared before it dies.
	void SetWatch(ISimWatch* watch) { m_pWatch = watch; }
	// The hash of the library's traces and update answers from now on
	// (off by default: the benchmarks time the traces without it).
	void StartDigest()
	{
		m_Digest = CSimDigest();
		m_bDigest = true;
	}
	const CSimDigest& Digest() const { return m_Digest; }

	// The table as given to GiveFnptrsToDll (a shim writes into it), and the
	// simulator's own functions.
	const enginefuncs_t& EngineTable() const { return m_EngineTable; }
	const enginefuncs_t& OwnEngineFunctions() const { return m_OwnFuncs; }
	// The function table as the library gave it.
	const DLL_FUNCTIONS& GameTable() const { return m_GivenDll; }
	const NEW_DLL_FUNCTIONS& NewGameTable() const { return m_NewDll; }
	globalvars_t* Globals() { return m_pGlobals; }
	void* LibraryHandle() const { return m_pLibrary; }

	// The stand-in game library's controls; false / -1 / empty without it.
	bool HasStandin() const { return m_Standin.pfnCallCount != nullptr; }
	const char* StandinName() const;
	bool SetTeam(int slot, int team);
	int GetTeam(int slot) const;
	// A white screen fade written by the game (slot 0: to everybody).
	bool Flash(int slot, int duration, int holdTime, int alpha);
	std::vector<SimGameCall> GameCalls() const;
	int GameCallCount(int kind, int entry) const;
	void ClearGameCalls();
	const enginefuncs_t* StandinEngineTable() const;
	// The game leaves entity ent out of viewer's updates (or sends it again).
	bool GameHides(int viewer, int ent, bool hide);

	// The engine's word splitting, for one command (no ";" splitting).
	static void Tokenize(const std::string& line, std::vector<std::string>* words, std::string* args);
	// The command buffer's splitting into commands.
	static std::vector<std::string> SplitCommands(const std::string& text);
	// How a client shows message 77's strings.
	static std::string RenderTextMessage(const std::vector<std::string>& strings);

private:
	void RunClientCommand(int slot, const std::vector<std::string>& words, const std::string& args);
	friend struct CSimEngine;

	struct Client
	{
		bool bConnected;
		bool bInGame;
		int iUserId;
		int iPing;
		int iBox;
		char szAuthId[64];
		bool bNoAuthId;       // the engine reports null instead of szAuthId
		bool bFake;           // made by pfnCreateFakeClient: no connection
		int iAnswerDelay;     // frames; 0: the configured delay
		string_t iNameString; // the slot's name in the string base; 0: none yet
		char szName[64];
		char szInfo[256];
		std::map<std::string, std::string> Cvars;
	};

	struct PendingAnswer
	{
		int iDueFrame;
		int iSlot;
		int iUserId;
		int iRequestId;
		std::string strName;
		std::string strValue;
		bool bWithId;         // asked by pfnQueryClientCvarValue2, else by pfnQueryClientCvarValue
	};

	struct CvarNode
	{
		cvar_t* pCvar;        // the game's record once registered, else m_Own
		cvar_t Own;
		std::string strValue;
		std::string strName;
	};

	struct CmdState
	{
		std::vector<std::string> Words;
		std::string strArgs;
	};

	struct StandinApi
	{
		void* pLibrary;       // own handle when opened by path
		StandinNameFn pfnName;
		StandinCallCountFn pfnCallCount;
		StandinCallFn pfnCall;
		StandinEntryCountFn pfnEntryCount;
		StandinClearCallsFn pfnClear;
		StandinSetTeamFn pfnSetTeam;
		StandinGetTeamFn pfnGetTeam;
		StandinFlashFn pfnFlash;
		StandinEngineTableFn pfnEngineTable;
		StandinHideFn pfnHide;
		StandinAddBotFn pfnAddBot;
	};

	void Reset();
	void Error(const std::string& text);
	void ErrorOnce(const std::string& text);
	bool LoadTables();
	bool StopOnRefusedTable(const std::string& detail);
	void BindStandin();
	edict_t* EdictAt(int index) const;
	int IndexOf(const edict_t* edict) const;
	int AllocEdict();
	void FreeEdict(int index);
	int CreateNamed(const char* className, int index);
	void ClearWorld();
	void SyncPlayerBox(int slot);
	void PrepareClient(int slot, const char* name, const char* authId);
	void DropClient(int slot);
	void ActivateClient(int slot);
	void EndMap();
	void WriteNetName(int slot);
	Client* ClientAt(int slot);
	const Client* ClientAt(int slot) const;
	void DeliverAnswers();
	void SendClientUpdates();
	void PackOne(SimPackRecord& record, int e, const unsigned char* visibility);
	void ExecuteLine(const std::string& line, SimExecutedCommand::Source source);
	bool RunBuiltin(const std::vector<std::string>& words, const std::string& line);
	void Kick(const std::vector<std::string>& words);
	CvarNode* FindNode(const char* name);
	const CvarNode* FindNode(const char* name) const;
	CvarNode* CreateNode(const char* name, const char* value, int flags);
	void SetNodeValue(CvarNode* node, const char* value);
	void Print(const std::string& text);

	// The engine side, reached through the table.
	edict_t* EngFindEntityByVars(entvars_t* pev);
	void EngTraceLine(const float* start, const float* end, int noMonsters, edict_t* skip, TraceResult* result);
	void EngServerCommand(const char* text);
	void EngMessageBegin(int dest, int type, const float* origin, edict_t* receiver);
	void EngMessageEnd();
	void EngWrite(const SimMsgWrite& write);
	int EngRegUserMsg(const char* name, int size);
	bool UserMessagePasses(const SimUserMessage& message);
	bool ReceiverHasChannel(const SimUserMessage& message);
	void ShowMessage(const SimUserMessage& message);
	void EngCvarRegister(cvar_t* cvar);
	const char* EngCvarGetString(const char* name);
	float EngCvarGetFloat(const char* name);
	void EngAlert(int type, const std::string& text);
	void* EngAllocPrivate(edict_t* edict, int size);
	void EngFreePrivate(edict_t* edict);
	void FreePrivate(int index, bool notifyGame);
	bool CallEntityExport(const char* className, edict_t* edict);
	void FreeEntities();
	void EngClientPrintf(edict_t* edict, int type, const char* text);
	const char* EngCmdArgv(int i) const;
	void EngGetPlayerStats(const edict_t* edict, int* ping, int* loss);
	void EngAddServerCommand(const char* name, void (*handler)());
	const char* EngAuthId(edict_t* edict);
	void EngQueryCvar(const edict_t* edict, const char* name, int requestId, bool withId);
	edict_t* EngCreateFakeClient(const char* name);
	int EngUserId(edict_t* edict);
	void FillInfoBuffers();
	char* EngInfoKeyBuffer(edict_t* edict);
	char* EngInfoKeyValue(char* buffer, const char* key);
	void EngCvarSetFloat(const char* name, float value);

	SimConfig m_Config;
	std::string m_strError;
	ISimWatch* m_pWatch;
	CSimDigest m_Digest;
	bool m_bDigest = false;
	void* m_pLibrary;
	enginefuncs_t m_EngineTable;
	enginefuncs_t m_OwnFuncs;
	DLL_FUNCTIONS m_GivenDll;
	// What the engine calls: the given table, its null entries each a stub
	// that records the crash a call of it is.
	DLL_FUNCTIONS m_Dll;
	NEW_DLL_FUNCTIONS m_NewDll;
	globalvars_t m_Globals;
	globalvars_t* m_pGlobals;
	StandinApi m_Standin;

	edict_t* m_pEdicts;
	int m_iEdictCount;    // highest entity index in use + 1
	char* m_pStrings;
	int m_iStringsUsed;
	int m_iStringsSize;
	string_t m_iPlayerClass;  // "player", once per pool: clients come and go often
	CSimWorld m_World;
	std::vector<Client> m_Clients; // by slot; element 0 unused
	std::vector<void*> m_PrivateOwned; // private data the engine allocated, by entity
	cvar_t* m_pCvarList;
	int m_iNextUserId;
	int m_iGameBotSlot;   // the slot pfnCreateFakeClient takes for AddGameBot; 0: the lowest

	bool m_bMapRunning;
	int m_iMapCount;
	int m_iFrame;
	double m_dTime;
	bool m_bLastExportFound;

	std::map<std::string, CvarNode*> m_Cvars; // by lower-case name
	std::map<std::string, void (*)()> m_Commands; // by lower-case name
	std::vector<std::string> m_RegisteredOrder;
	std::string m_strCommandBuffer;
	CmdState m_Cmd;
	std::map<std::string, std::string> m_DefaultClientCvars;
	std::vector<PendingAnswer> m_PendingAnswers;

	bool m_bMessageOpen;
	bool m_bMessageFaulted; // its pfnMessageBegin recorded a fault
	SimUserMessage m_CurrentMessage;
	struct UserMessage
	{
		std::string strName;
		int iSize;            // bytes, or SIM_VARIABLE_SIZE
	};
	std::map<int, UserMessage> m_UserMessages; // by number; kept over map changes
	int m_iNextUserMessage;

	std::string m_strConsole;
	std::vector<SimLogLine> m_Log;
	std::vector<SimClientPrint> m_ClientPrints;
	std::vector<SimUserMessage> m_Messages;
	std::vector<SimTextMessage> m_TextMessages;
	std::vector<SimScreenFade> m_Fades;
	std::vector<SimPackRecord> m_Packs;
	std::vector<SimCvarQuery> m_CvarQueries;
	std::vector<SimCvarAnswer> m_CvarAnswers;
	std::vector<SimExecutedCommand> m_Executed;
	std::vector<std::string> m_ServerCommandTexts;
	std::vector<std::string> m_ServerPrints;
	char m_szLocalInfo[256];      // the local info buffer, from the configuration
	char m_szServerInfo[256];     // the server info buffer: empty
	char m_szNoInfo[1];           // the buffer of an entity that has none
	std::string m_strInfoValue;   // the last value pfnInfoKeyValue gave
	std::vector<SimKick> m_Kicks;
	std::vector<SimBan> m_Bans;
	std::vector<std::string> m_Errors;
};

#endif
