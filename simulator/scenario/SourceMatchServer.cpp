// The Source server of a match: the Source simulator with vorlin_src,
// loaded by the engine's server-plugin loader or by Metamod:Source, in
// front of the stand-in game. The scenario's terms become the Source
// game's: its teams are numbered from 2 (1 is the spectators' team), a
// player's origin is at his feet, a flash is a "player_blind" whose
// duration is the hold plus the 1.8 s the library takes off, the ping is
// the latency the library reads it from.

#include "MatchServer.h"
#include "SourceSim.h"

#include <string.h>

namespace
{
// The scenario's player box: 32 wide, 72 high around the origin, the eye 17
// above it; the Source game stands the same box on its feet.
const float HALF_HEIGHT = 36.0f;
const float EYE_ABOVE_ORIGIN = 17.0f;
const float HALF_WIDTH = 16.0f;
// The part of a "player_blind" the library does not count.
const float SEEING_PART = 1.8f;
// The library reads the ping as latency x 1000 x 0.7.
const float PING_PER_SECOND = 700.0f;
// Alive and dead as the Source game tells them.
const int HEALTH_ALIVE = 100;

class CSourceMatchServer : public IMatchServer
{
public:
	explicit CSourceMatchServer(SrcLoader loader) : m_eLoader(loader) {}

	bool Load(const MatchServerOptions& options, IMatchWatch* watch, std::string* error) override
	{
		m_pWatch = watch;
		m_Players.assign(options.iSlots + 1, Player());
		SrcSimConfig config;
		config.strGameLibrary = options.strStandin;
		config.strPlugin = options.strLibrary;
		config.eLoader = m_eLoader;
		config.iMaxClients = options.iSlots;
		config.flFrameTime = options.flFrameTime;
		config.iCvarAnswerDelay = options.iAnswerDelay > 0 ? options.iAnswerDelay : 1;
		config.bUpdateBots = true;
		// The summary alone goes to stdout; the console is the records'.
		config.bEchoStdout = false;
		if (!m_Sim.Load(config))
		{
			*error = "cannot load " + options.strLibrary + ": " + m_Sim.GetError();
			return false;
		}
		return true;
	}

	void SetDefaultClientCvar(const char* name, const char* value) override { m_Sim.SetDefaultClientCvar(name, value); }
	bool StartMap(const char* name) override { return m_Sim.StartMap(name); }
	void AddWorldBox(const float* absMins, const float* absMaxs) override
	{
		m_Sim.AddWorldBox(ToVector(absMins), ToVector(absMaxs));
	}
	bool AddEntityBox(const char* className, const float* absMins, const float* absMaxs) override
	{
		return m_Sim.AddEntityBox(className, ToVector(absMins), ToVector(absMaxs)) >= 0;
	}

	bool IsConnected(int slot) const override { return m_Sim.IsConnected(slot); }
	bool IsInGame(int slot) const override { return m_Sim.IsInGame(slot); }

	bool Join(int slot, const ScenarioClient& client, const float* pos) override
	{
		SrcClientDesc desc;
		desc.strName = client.strName;
		desc.strAuthId = client.strAuthId;
		desc.bFake = client.IsBot() || client.IsRelay();
		desc.bHLTV = client.IsRelay();
		desc.iSlot = slot;
		if (m_Sim.ConnectClient(desc) != slot)
			return false;
		Player& player = m_Players[slot];
		player = Player();
		player.iTeam = client.iTeam;
		m_Sim.SetBox(slot, Vector{ -HALF_WIDTH, -HALF_WIDTH, 0.0f }, Vector{ HALF_WIDTH, HALF_WIDTH, 2.0f * HALF_HEIGHT });
		m_Sim.SetEyeOffset(slot, 0.0f, 0.0f, HALF_HEIGHT + EYE_ABOVE_ORIGIN);
		ApplyTeam(slot);
		m_Sim.SetHealth(slot, HEALTH_ALIVE);
		SetPing(slot, client.iPing);
		m_Sim.SetClientCvar(slot, "cl_interp", client.strInterp.c_str());
		for (const ScenarioCvar& cvar : client.Cvars)
			m_Sim.SetClientCvar(slot, cvar.strName.c_str(), cvar.strValue.c_str());
		Move(slot, pos, MATCH_STILL);
		return client.iAnswerDelay == 0;
	}

	void Disconnect(int slot) override { m_Sim.DisconnectClient(slot); }
	int GetTeam(int slot) const override { return m_Players[slot].iTeam; }
	void SetTeam(int slot, int team) override
	{
		m_Players[slot].iTeam = team;
		ApplyTeam(slot);
	}
	void SetPing(int slot, int ms) override { m_Sim.SetLatency(slot, (static_cast<float>(ms) + 0.5f) / PING_PER_SECOND); }
	// The simulator answers every client after the server's delay.
	bool SetAnswerDelay(int slot, int frames) override { return frames == 0; }
	void SetClientCvar(int slot, const char* name, const char* value) override { m_Sim.SetClientCvar(slot, name, value); }
	void Rename(int slot, const char* name) override { m_Sim.SetClientCvar(slot, "name", name); }
	void ClientCommand(int slot, const char* line) override { m_Sim.ClientCommand(slot, line); }

	void Move(int slot, const float* pos, const float* velocity) override
	{
		memcpy(m_Players[slot].vecPos, pos, sizeof(float) * 3);
		m_Sim.SetOrigin(slot, pos[0], pos[1], pos[2] - HALF_HEIGHT);
		m_Sim.SetVelocity(slot, velocity[0], velocity[1], velocity[2]);
	}

	void SetState(int slot, int deadFlag, int solid, int spectator, int watched) override
	{
		Player& player = m_Players[slot];
		if (deadFlag != SCENARIO_KEEP)
		{
			player.bDead = deadFlag > MATCH_DEAD_DYING;
			m_Sim.SetHealth(slot, player.bDead ? 0 : HEALTH_ALIVE);
		}
		if (solid != SCENARIO_KEEP)
		{
			player.bSolid = solid != 0;
			m_Sim.SetSolidType(slot, player.bSolid ? SOLID_BBOX : 0);
		}
		if (spectator != SCENARIO_KEEP)
		{
			player.bSpectator = spectator != 0;
			ApplyTeam(slot);
		}
		if (watched != SCENARIO_KEEP)
		{
			player.iWatched = watched;
			m_Sim.SetObserver(slot, watched ? OBS_MODE_CHASE : 0, watched);
		}
	}

	void Respawn(int slot, int team, const float* pos) override
	{
		Player& player = m_Players[slot];
		player = Player();
		player.iTeam = team;
		ApplyTeam(slot);
		m_Sim.SetHealth(slot, HEALTH_ALIVE);
		m_Sim.SetSolidType(slot, SOLID_BBOX);
		m_Sim.SetObserver(slot, 0, 0);
		Move(slot, pos, MATCH_STILL);
	}

	bool Flash(int slot, float fade, float hold, int alpha, float* end) override
	{
		bool full = alpha > MATCH_FULL_FLASH_ALPHA;
		float maxAlpha = full ? 255.0f : static_cast<float>(alpha);
		float now = m_Sim.GetTime();
		bool fired = false;
		for (int s = 1; s < static_cast<int>(m_Players.size()); s++)
			if ((slot == 0 || s == slot) && m_Sim.IsInGame(s))
				fired = m_Sim.Flash(s, hold + SEEING_PART, maxAlpha) || fired;
		if (!fired)
			return false;
		// Only a full flash counts; another leaves a running one alone.
		if (full)
			*end = now + hold;
		return true;
	}

	void ServerConsole(const char* text) override { m_Sim.ServerConsole(text); }

	// The digest takes the frame's traces (every one since the last
	// harvest), then its update decisions viewer by viewer.
	void RunFrame() override
	{
		m_Sim.RunFrame();
		m_llTraces += static_cast<long long>(m_Sim.Traces().size());
		for (const SrcTraceRecord& trace : m_Sim.Traces())
		{
			const float start[3] = { trace.vecStart.x, trace.vecStart.y, trace.vecStart.z };
			const float end[3] = { trace.vecEnd.x, trace.vecEnd.y, trace.vecEnd.z };
			m_Digest.AddTrace(start, end, static_cast<int>(trace.uMask), trace.iHitEntity);
		}
		for (const SrcPackRecord& pack : m_Sim.PackRecords())
		{
			if (pack.iFrame != m_Sim.GetFrame())
				continue;
			for (int target : pack.SentPlayers)
			{
				m_Digest.AddAnswer(pack.iFrame, pack.iViewer, target, 1);
				if (m_pWatch)
					m_pWatch->OnDecision(target, pack.iViewer, true, -1);
			}
			for (int target : pack.WithheldPlayers)
			{
				m_Digest.AddAnswer(pack.iFrame, pack.iViewer, target, 0);
				if (m_pWatch)
					m_pWatch->OnDecision(target, pack.iViewer, false, -1);
			}
		}
	}

	float GetTime() const override { return m_Sim.GetTime(); }
	const char* GetCvar(const char* name) const override { return m_Sim.GetCvar(name); }

	MatchPlayerView View(int slot) const override
	{
		const Player& player = m_Players[slot];
		MatchPlayerView view;
		const float half[3] = { HALF_WIDTH, HALF_WIDTH, HALF_HEIGHT };
		for (int k = 0; k < 3; k++)
		{
			view.vecOrigin[k] = player.vecPos[k];
			view.vecEye[k] = player.vecPos[k] + (k == 2 ? EYE_ABOVE_ORIGIN : 0.0f);
			view.vecAbsMins[k] = player.vecPos[k] - half[k];
			view.vecAbsMaxs[k] = player.vecPos[k] + half[k];
		}
		view.iTeam = player.iTeam;
		view.bSpectator = player.bSpectator;
		view.bWatchesOthers = player.bDead && !player.bSolid;
		view.iWatched = player.iWatched;
		return view;
	}

	CSimWorld& World() override { return m_Sim.World(); }

	void Harvest(MatchRecords* records) override
	{
		records->Kicks.clear();
		for (const SrcKick& kick : m_Sim.Kicks())
			records->Kicks.push_back(MatchKick{ kick.iFrame, kick.iSlot, kick.iUserId, kick.strName, kick.strReason });
		// Players see the chat as rendered, on screen and in their consoles.
		records->Chat.clear();
		records->ClientLines.clear();
		for (const SrcChatLine& line : m_Sim.ChatLines())
		{
			records->Chat.push_back(line.strRendered);
			for (int slot : line.Recipients)
				records->ClientLines.push_back({ slot, line.strRendered });
		}
		for (const SrcClientPrint& print : m_Sim.ClientPrints())
			records->ClientLines.push_back({ print.iSlot, print.strText });
		const std::string& console = m_Sim.ConsoleText();
		records->strConsole = console.substr(m_iConsoleSeen);
		m_iConsoleSeen = console.size();
		records->Log = m_Sim.LogLines();
		records->Queries.clear();
		for (const SrcCvarQuery& query : m_Sim.CvarQueries())
			records->Queries.push_back({ query.iSlot, query.strName });
		records->llAnswers = static_cast<long long>(m_Sim.CvarAnswers().size());
		const std::vector<std::string>& errors = m_Sim.Errors();
		records->Errors.assign(errors.begin() + static_cast<long>(m_iErrorsSeen), errors.end());
		m_iErrorsSeen = errors.size();
		m_Sim.ClearRecords();
	}

	const CSimDigest* Digest() const override { return &m_Digest; }
	const CLibraryClock* Clock() const override { return nullptr; }
	long long Traces() const override { return m_llTraces; }

private:
	struct Player
	{
		float vecPos[3] = { 0.0f, 0.0f, 0.0f };
		int iTeam = 0;
		bool bDead = false;
		bool bSolid = true;
		bool bSpectator = false;
		int iWatched = 0;
	};

	static Vector ToVector(const float* v) { return Vector{ v[0], v[1], v[2] }; }

	// The scenario's teams 1, 2, ... are the Source game's 2, 3, ...; a
	// spectator is on the game's team 1.
	void ApplyTeam(int slot)
	{
		const Player& player = m_Players[slot];
		int team = player.bSpectator ? TEAM_SPECTATOR : player.iTeam > 0 ? player.iTeam + 1 : TEAM_UNASSIGNED;
		m_Sim.SetTeam(slot, team);
	}

	SrcLoader m_eLoader;
	CSourceSim m_Sim;
	IMatchWatch* m_pWatch = nullptr;
	CSimDigest m_Digest;
	std::vector<Player> m_Players;
	size_t m_iConsoleSeen = 0;
	size_t m_iErrorsSeen = 0;
	long long m_llTraces = 0;
};

// The Source names of what the match names by GoldSrc's.
struct SourceName
{
	const char* pszGoldSrc;
	const char* pszSource;
};
const SourceName s_Names[] = {
	{ "ex_interp", "cl_interp" },
	// The match's rendering cheat: full-bright light on GoldSrc, wire frames on Source.
	{ "gl_monolights", "mat_wireframe" },
};

void Translate(std::string* text)
{
	for (const SourceName& name : s_Names)
	{
		size_t at = text->find(name.pszGoldSrc);
		if (at != std::string::npos)
			text->replace(at, strlen(name.pszGoldSrc), name.pszSource);
	}
}
} // namespace

IMatchServer* NewSourceMatchServer(bool metamod)
{
	return new CSourceMatchServer(metamod ? SRC_LOADER_MMS : SRC_LOADER_VSP);
}

void TranslateScenarioForSource(Scenario* scenario)
{
	for (ScenarioCvar& cvar : scenario->DefaultCvars)
		Translate(&cvar.strName);
	for (ScenarioClient& client : scenario->Clients)
		for (ScenarioCvar& cvar : client.Cvars)
			Translate(&cvar.strName);
	for (ScenarioAction& action : scenario->Actions)
		if (action.eKind == ScenarioAction::SETCVAR)
			Translate(&action.strText);
	for (ScenarioExpect& expect : scenario->Expects)
		if (expect.eKind == ScenarioExpect::KICK || expect.eKind == ScenarioExpect::CHAT
			|| expect.eKind == ScenarioExpect::QUERY || expect.eKind == ScenarioExpect::CLIENT)
			Translate(&expect.strText);
}
