// The GoldSrc server of a match: the GoldSrc simulator with the shim in
// front of the stand-in mod.

#include "GoldSrcSim.h"
#include "MatchServer.h"
#include "SimWatch.h"

#include <string.h>

namespace
{
// Screen-fade times are counted in 1/4096 s.
const float FADE_UNITS = 4096.0f;
// The client's interpolation variable, as the engine names it.
const char INTERP_CVAR[] = "ex_interp";
// A text message to the middle of the screen, which the console does not show.
const int HUD_PRINTCENTER_DEST = 4;

// Puts the runner's scenario terms into simulator calls and is at the same time the simulator's
// watch: game and trace callbacks feed m_Clock, and each pack decision goes on to m_pWatch with
// the trace count the clock holds at that moment.
class CGoldSrcMatchServer : public IMatchServer, private ISimWatch
{
public:
	// m_Clock is declared after m_Sim and so is destroyed before it. Detaching and unloading here,
	// while both still exist, keeps closing calls away from a clock that is gone.
	~CGoldSrcMatchServer() override
	{
		// The library may call out while it is closed; nothing is watched then.
		m_Sim.SetWatch(nullptr);
		m_Sim.Unload();
	}

	bool Load(const MatchServerOptions& options, IMatchWatch* watch, std::string* error) override
	{
		// Kept as a bare pointer and not owned: it has to outlive the frames run here. Null is
		// allowed, and decisions are then not passed on.
		m_pWatch = watch;
		m_iSlots = options.iSlots;
		SimConfig config;
		config.strGameLibrary = options.strLibrary;
		config.strStandinLibrary = options.strStandin;
		config.strGameDir = options.strGameDir;
		config.iMaxClients = options.iSlots;
		config.iMaxEntities = options.iEntities;
		config.flFrameTime = options.flFrameTime;
		config.iCvarAnswerDelay = options.iAnswerDelay;
		config.bUpdatesByEntity = options.bUpdatesByEntity;
		config.iEngineEntries = options.iEngineEntries;
		// A bot's client is asked about too, so what the library decides for it shows.
		config.bPackForBots = true;
		// Set before the load, so that calls reported while the library starts can already reach
		// the clock.
		m_Sim.SetWatch(this);
		m_Sim.StartDigest();
		if (!m_Sim.Load(config))
		{
			*error = "cannot load " + options.strLibrary + ": " + m_Sim.GetError();
			return false;
		}
		if (!m_Sim.HasStandin())
		{
			*error = "the stand-in mod " + options.strStandin + " could not be bound";
			return false;
		}
		return true;
	}

	void SetDefaultClientCvar(const char* name, const char* value) override { m_Sim.SetDefaultClientCvar(name, value); }
	bool StartMap(const char* name) override { return m_Sim.StartMap(name); }
	void AddWorldBox(const float* absMins, const float* absMaxs) override { m_Sim.AddWorldBox(absMins, absMaxs); }
	bool AddEntityBox(const char* className, const float* absMins, const float* absMaxs) override
	{
		// The simulator answers with an entity index, so 0 counts as success and only a negative
		// value as failure.
		return m_Sim.CreateBoxEntity(className, absMins, absMaxs) >= 0;
	}

	bool IsConnected(int slot) const override { return m_Sim.IsConnected(slot); }
	bool IsInGame(int slot) const override { return m_Sim.IsInGame(slot); }

	bool Join(int slot, const ScenarioClient& client, const float* pos) override
	{
		int joined = client.bGameBot ? m_Sim.AddGameBot(client.strName.c_str(), slot)
									  : m_Sim.ConnectClient(client.strName.c_str(), client.strAuthId.c_str(), slot, true);
		// Both ways of joining ask for one fixed slot, since client i of the scenario has slot i +
		// 1. Any other answer counts as refused, and the settings below are not applied.
		if (joined != slot)
			return false;
		m_Sim.SetTeam(slot, client.iTeam);
		m_Sim.SetPing(slot, client.iPing);
		SetAnswerDelay(slot, client.iAnswerDelay);
		// Set ahead of the client's own list, so an entry there for the same variable is applied
		// last.
		m_Sim.SetClientCvar(slot, INTERP_CVAR, client.strInterp.c_str());
		for (const ScenarioCvar& cvar : client.Cvars)
			m_Sim.SetClientCvar(slot, cvar.strName.c_str(), cvar.strValue.c_str());
		Move(slot, pos, MATCH_STILL);
		return true;
	}

	void Disconnect(int slot) override { m_Sim.DisconnectClient(slot); }
	int GetTeam(int slot) const override { return m_Sim.GetTeam(slot); }
	void SetTeam(int slot, int team) override { m_Sim.SetTeam(slot, team); }
	void SetPing(int slot, int ms) override { m_Sim.SetPing(slot, ms); }
	bool SetAnswerDelay(int slot, int frames) override
	{
		// The scenario and the simulator each have their own marker for a client that never
		// answers; other values pass through as frames.
		m_Sim.SetClientAnswerDelay(slot, frames == SCENARIO_NEVER ? SIM_NEVER_ANSWERS : frames);
		return true;
	}
	void SetClientCvar(int slot, const char* name, const char* value) override { m_Sim.SetClientCvar(slot, name, value); }
	void Rename(int slot, const char* name) override { m_Sim.RenameClient(slot, name); }
	void ClientCommand(int slot, const char* line) override { m_Sim.ClientCommand(slot, line); }

	void Move(int slot, const float* pos, const float* velocity) override
	{
		m_Sim.SetOrigin(slot, pos[0], pos[1], pos[2]);
		memcpy(m_Sim.GetVars(slot)->velocity, velocity, sizeof(float) * 3);
	}

	// The parts are independent of each other. SCENARIO_KEEP is -2, so 0 remains a real value: not
	// solid, not a spectator, watching nobody.
	void SetState(int slot, int deadFlag, int solid, int spectator, int watched) override
	{
		if (deadFlag != SCENARIO_KEEP)
			m_Sim.SetDeadFlag(slot, deadFlag);
		if (solid != SCENARIO_KEEP)
			m_Sim.SetSolid(slot, solid ? SOLID_SLIDEBOX : SOLID_NOT);
		if (spectator != SCENARIO_KEEP)
			m_Sim.SetSpectator(slot, spectator != 0);
		if (watched != SCENARIO_KEEP)
			m_Sim.SetWatchedPlayer(slot, watched);
	}

	// Resets every part that SetState can change, so that a player who was dead, spectating or
	// watching someone does not carry that into the new map.
	void Respawn(int slot, int team, const float* pos) override
	{
		m_Sim.SetTeam(slot, team);
		m_Sim.SetDeadFlag(slot, DEAD_NO);
		m_Sim.SetSolid(slot, SOLID_SLIDEBOX);
		m_Sim.SetSpectator(slot, false);
		m_Sim.SetWatchedPlayer(slot, 0);
		m_Sim.SetOrigin(slot, pos[0], pos[1], pos[2]);
	}

	bool Flash(int slot, float fadeSeconds, float holdSeconds, int alpha, float* end) override
	{
		// Adding 0.5 before the cast rounds to the nearest unit: 0.1 s is 409.6 units and becomes
		// 410, where a bare cast would give 409.
		int hold = static_cast<int>(holdSeconds * FADE_UNITS + 0.5f);
		int fade = static_cast<int>(fadeSeconds * FADE_UNITS + 0.5f);
		// The end as the game's message gives it: now plus the hold; any
		// other fade ends a running flash.
		float now = m_Sim.GetTime();
		// A refused flash leaves *end untouched. Otherwise the end comes from the rounded hold:
		// 2.5 s is 10240 units, so alpha 255 at time 12 gives 14.5, while alpha 250 or less gives
		// 0.
		if (!m_Sim.Flash(slot, fade, hold, alpha))
			return false;
		*end = alpha > MATCH_FULL_FLASH_ALPHA ? now + static_cast<float>(hold) * (1.0f / FADE_UNITS) : 0.0f;
		return true;
	}

	void ServerConsole(const char* text) override { m_Sim.ServerConsole(text); }
	void RunFrame() override { m_Sim.RunFrame(); }
	float GetTime() const override { return m_Sim.GetTime(); }
	const char* GetCvar(const char* name) const override { return m_Sim.GetCvar(name); }

	MatchPlayerView View(int slot) const override
	{
		const entvars_t* v = m_Sim.GetVars(slot);
		MatchPlayerView view;
		// The box is worked out from the current origin and the relative bounds: origin z 36 with
		// mins z -36 and maxs z 36 spans 0 to 72.
		for (int k = 0; k < 3; k++)
		{
			view.vecOrigin[k] = v->origin[k];
			view.vecEye[k] = v->origin[k] + v->view_ofs[k];
			view.vecAbsMins[k] = v->origin[k] + v->mins[k];
			view.vecAbsMaxs[k] = v->origin[k] + v->maxs[k];
		}
		view.iTeam = m_Sim.GetTeam(slot);
		view.bSpectator = (v->flags & FL_SPECTATOR) != 0;
		// A player still in DEAD_DYING keeps his own view even when not solid; both a later dead
		// flag and SOLID_NOT are needed.
		view.bWatchesOthers = v->deadflag > DEAD_DYING && v->solid == SOLID_NOT;
		view.iWatched = v->iuser2;
		return view;
	}

	CSimWorld& World() override { return m_Sim.World(); }

	// Each field is cleared or assigned afresh, so one MatchRecords can be reused from frame to
	// frame. Everything must be copied before the simulator's records are cleared at the end.
	void Harvest(MatchRecords* records) override
	{
		records->Kicks.clear();
		for (const SimKick& kick : m_Sim.Kicks())
			records->Kicks.push_back(MatchKick{ kick.iFrame, kick.iSlot, kick.iUserId, kick.strName, kick.strReason });
		records->Chat = m_Sim.ChatLines();
		records->strConsole = m_Sim.ConsoleText();
		records->Log.clear();
		for (const SimLogLine& line : m_Sim.LogLines())
			records->Log.push_back(line.strText);
		// What a client's console shows: the engine's prints to him and the
		// text messages he gets, but for those to the middle of the screen.
		records->ClientLines.clear();
		// Engine prints are all added before the text messages, so the order of ClientLines does
		// not tell which of the two kinds came first.
		for (const SimClientPrint& print : m_Sim.ClientPrints())
			records->ClientLines.push_back({ print.iSlot, print.strText });
		for (const SimTextMessage& message : m_Sim.TextMessages())
		{
			if (message.iDest == HUD_PRINTCENTER_DEST)
				continue;
			// Receiver 0 means everybody and becomes one line per connected slot. The connection
			// is checked now, not when the message was sent.
			if (message.iReceiver != 0)
				records->ClientLines.push_back({ message.iReceiver, message.strRendered });
			else
				for (int slot = 1; slot <= m_iSlots; slot++)
					if (m_Sim.IsConnected(slot))
						records->ClientLines.push_back({ slot, message.strRendered });
		}
		records->Queries.clear();
		for (const SimCvarQuery& query : m_Sim.CvarQueries())
			records->Queries.push_back({ query.iSlot, query.strName });
		records->llAnswers = static_cast<long long>(m_Sim.CvarAnswers().size());
		records->Errors = m_Sim.Errors();
		// Records of a long match would fill the memory: they are read once.
		m_Sim.ClearRecords();
		m_Sim.ClearGameCalls();
	}

	const CSimDigest* Digest() const override { return &m_Sim.Digest(); }
	const CLibraryClock* Clock() const override { return &m_Clock; }
	long long Traces() const override { return m_Clock.Traces(); }

private:
	// ISimWatch
	void OnEnterGame() override { m_Clock.EnterGame(); }
	void OnLeaveGame() override { m_Clock.LeaveGame(); }
	void OnEnterTrace() override { m_Clock.EnterTrace(); }
	void OnLeaveTrace() override { m_Clock.LeaveTrace(); }
	void OnPacked(int iEnt, int iHost, int iResult) override
	{
		// The count runs from the start of the latest outermost game call, so the decision has to
		// be reported before the next such call begins.
		if (m_pWatch)
			m_pWatch->OnDecision(iEnt, iHost, iResult != 0, m_Clock.TracesInCall());
	}

	CGoldSrcSim m_Sim;
	CLibraryClock m_Clock;
	IMatchWatch* m_pWatch = nullptr;
	int m_iSlots = 0;
};
} // namespace

// The caller owns the server and may delete it through the interface, whose destructor is virtual.
IMatchServer* NewGoldSrcMatchServer()
{
	return new CGoldSrcMatchServer();
}
