#include "BenchMatch.h"

#include "StandinApi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

long long BenchNow()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

namespace
{
const float kFrameTime = 0.001f;   // a 1000 Hz server
const float kWalkRadius = 40.0f;   // units around the spot
const float kWalkSpeed = 3.0f;     // radians per second: 120 units per second
const float kWallHeight = 256.0f;
const float kStandZ = 36.0f;       // origin of a standing player on the floor
const float kPi = 3.14159265f;

struct Rect
{
	float x0, y0, x1, y1;
};

// The arena: a block in the middle, four walls around it and eight pillars.
const Rect kWalls[] = {
	{ -128, -128, 128, 128 },
	{ -544, -700, -512, -100 },
	{ 512, 100, 544, 700 },
	{ 100, -544, 700, -512 },
	{ -700, 512, -100, 544 },
	{ 288, 288, 352, 352 },
	{ -352, 288, -288, 352 },
	{ 288, -352, 352, -288 },
	{ -352, -352, -288, -288 },
	{ 768, -32, 832, 32 },
	{ -832, -32, -768, 32 },
	{ -32, 768, 32, 832 },
	{ -32, -832, 32, -768 },
};

// The cvar check's default table with the values an honest client has,
// and the interpolation the anti-wallhack asks for.
const char* const kClientCvars[][2] = {
	{ "cl_movespeedkey", "0.52" }, { "cl_pitchspeed", "225" }, { "cl_showevents", "0" },
	{ "cl_pmanstats", "0" }, { "cl_lc", "1" }, { "cl_lw", "1" }, { "d_spriteskip", "0" },
	{ "gl_monolights", "0" }, { "gl_picmip", "0" }, { "s_show", "0" }, { "s_a3d", "0" },
	{ "lightgamma", "2.5" }, { "texgamma", "2.0" }, { "cl_showerror", "0" }, { "ex_interp", "0.1" },
};

int BitReverse4(int j)
{
	return ((j & 1) << 3) | ((j & 2) << 1) | ((j & 4) >> 1) | ((j & 8) >> 3);
}

// Slots alternate between an outer ring of 890 and an inner ring of 380
// units, each ring filled in bit-reversed order so that any first few
// players spread around the arena; the teams mix on both rings.
void SpotOf(int slot, float* spot, int* team)
{
	int idx = slot - 1;
	int j = BitReverse4((idx / 2) & 15);
	float radius = (idx % 2) ? 380.0f : 890.0f;
	float angle = ((float)j + ((idx % 2) ? 0.5f : 0.75f)) * 2.0f * kPi / 16.0f;
	spot[0] = radius * cosf(angle);
	spot[1] = radius * sinf(angle);
	*team = 1 + ((idx + idx / 2) % 2);
}
} // namespace

bool CBenchMatch::Start(const BenchMatchOptions& options, ISimWatch* watch)
{
	m_Options = options;
	SimConfig config;
	config.strGameLibrary = options.strLibrary;
	config.strStandinLibrary = options.bStandinAlone ? std::string() : std::string(VRL_STANDIN_CS);
	config.strGameDir = VRL_STANDIN_GAMEDIR;
	config.iMaxClients = BENCH_MAX_CLIENTS;
	config.flFrameTime = kFrameTime;
	if (watch)
		m_Sim.SetWatch(watch);
	if (!m_Sim.Load(config))
	{
		m_strError = "load " + options.strLibrary + ": " + m_Sim.GetError();
		return false;
	}
	if (!m_Sim.StartMap("de_bench"))
	{
		m_strError = "map start failed";
		return false;
	}
	for (const Rect& r : kWalls)
	{
		const float mins[3] = { r.x0, r.y0, 0.0f };
		const float maxs[3] = { r.x1, r.y1, kWallHeight };
		m_Sim.AddWorldBox(mins, maxs);
	}
	for (const auto& cvar : kClientCvars)
		m_Sim.SetDefaultClientCvar(cvar[0], cvar[1]);
	// The value the rcon lock takes at the first frame and puts back.
	m_Sim.SetCvar("rcon_password", "benchsecret");
	return true;
}

void CBenchMatch::Place(int slot)
{
	int team;
	SpotOf(slot, m_vecSpot[slot], &team);
	// Each player starts at his own point of the circle.
	float angle = (float)slot + kWalkSpeed * (float)m_iFrame * kFrameTime;
	float x = m_vecSpot[slot][0] + kWalkRadius * cosf(angle);
	float y = m_vecSpot[slot][1] + kWalkRadius * sinf(angle);
	m_Sim.SetOrigin(slot, x, y, kStandZ);
	entvars_t* vars = m_Sim.GetVars(slot);
	if (vars)
	{
		vars->velocity[0] = -kWalkRadius * kWalkSpeed * sinf(angle);
		vars->velocity[1] = kWalkRadius * kWalkSpeed * cosf(angle);
		vars->velocity[2] = 0.0f;
	}
}

void CBenchMatch::JoinAll()
{
	int total = m_Options.iPlayers + m_Options.iBots;
	for (int slot = 1; slot <= total && slot <= BENCH_MAX_CLIENTS; slot++)
	{
		char name[32];
		char authId[32];
		bool bot = slot > m_Options.iPlayers;
		snprintf(name, sizeof(name), bot ? "bot%d" : "player%d", slot);
		snprintf(authId, sizeof(authId), bot ? "BOT" : "STEAM_0:0:%d", 1000 + slot);
		if (m_Sim.ConnectClient(name, authId, slot) != slot)
			continue;
		int team;
		SpotOf(slot, m_vecSpot[slot], &team);
		m_Sim.SetTeam(slot, team);
		// 30 to 45 ms: every pair is alike enough for the pair memory.
		m_Sim.SetPing(slot, 30 + (slot % 4) * 5);
		Place(slot);
	}
	// One client with a forbidden value: announced at every cycle.
	if (m_Options.bEverything && m_Sim.IsInGame(2))
		m_Sim.SetClientCvar(2, "gl_monolights", "1");
}

// Deterministic events of a busy match, keyed to the frame count.
void CBenchMatch::Busy()
{
	int n = m_Options.iPlayers;
	if (n < 2)
		return;
	int f = m_iFrame;
	if (f == 1)
		m_Sim.ServerConsole("vrl_rcon 1");
	if (f == 4000 && n >= 3)
	{
		// From here forbidden values kick; the next cycle finds one.
		m_Sim.ServerConsole("vrl_cvarcheck 1");
		m_Sim.SetClientCvar(3, "gl_monolights", "1");
	}
	if (f % 250 == 0)
		m_Sim.Flash(1 + (f / 250) % n, GS_SCREENFADE_UNITS, 2 * GS_SCREENFADE_UNITS, 255);
	if (f % 400 == 0)
	{
		// A death: dead, not solid, watching the next player.
		int slot = 1 + (f / 400) % n;
		entvars_t* vars = m_Sim.GetVars(slot);
		if (vars)
		{
			vars->deadflag = DEAD_DEAD;
			vars->solid = SOLID_NOT;
			vars->iuser2 = 1 + slot % n;
		}
	}
	if (f % 400 == 200)
	{
		int slot = 1 + (f / 400) % n;
		entvars_t* vars = m_Sim.GetVars(slot);
		if (vars)
		{
			vars->deadflag = DEAD_NO;
			vars->solid = SOLID_SLIDEBOX;
		}
	}
	if (f % 1000 == 300)
	{
		entvars_t* vars = m_Sim.GetVars(n);
		if (vars)
			vars->flags |= FL_SPECTATOR;
	}
	if (f % 1000 == 600)
	{
		entvars_t* vars = m_Sim.GetVars(n);
		if (vars)
			vars->flags &= ~FL_SPECTATOR;
	}
	if (f % 700 == 0)
	{
		char line[64];
		snprintf(line, sizeof(line), "rcon_password changed%d", f);
		m_Sim.ServerConsole(line);
	}
	if (f % 900 == 0)
	{
		m_Sim.ClientCommand(1 + (f / 900) % n, "vorlin cvars");
		m_Sim.ServerConsole("vorlin show");
		m_Sim.ServerConsole("vrl_wh");
		m_Sim.ServerConsole("vrl_listcvars");
	}
	if (f % 2000 == 1000)
		m_Sim.ServerConsole("vrl_registercvar zz_bench 1 0");
	if (f % 2000 == 1500)
		m_Sim.ServerConsole("vrl_removecvar 14");
	if (f % 1500 == 750)
	{
		// A reconnection: the slot leaves and a new connection takes it.
		int slot = 1 + (f / 1500) % n;
		m_Sim.DisconnectClient(slot);
		char name[32];
		char authId[32];
		snprintf(name, sizeof(name), "rejoined%d", f);
		snprintf(authId, sizeof(authId), "STEAM_0:1:%d", f);
		if (m_Sim.ConnectClient(name, authId, slot) == slot)
		{
			int team;
			SpotOf(slot, m_vecSpot[slot], &team);
			m_Sim.SetTeam(slot, team);
			m_Sim.SetPing(slot, 30 + (slot % 4) * 5);
		}
	}
}

void CBenchMatch::Frame()
{
	m_iFrame++;
	if (m_Options.bEverything)
		Busy();
	for (int slot = 1; slot <= BENCH_MAX_CLIENTS; slot++)
		if (m_Sim.IsInGame(slot))
			Place(slot);
	m_Sim.RunFrame();
	if (m_Options.bEverything)
	{
		m_Activity.llCvarQueries += (long long)m_Sim.CvarQueries().size();
		m_Activity.llCvarAnswers += (long long)m_Sim.CvarAnswers().size();
		m_Activity.llChatLines += (long long)m_Sim.ChatLines().size();
		m_Activity.llScreenFades += (long long)m_Sim.ScreenFades().size();
		m_Activity.llKicks += (long long)m_Sim.Kicks().size();
		m_Activity.llCommands += (long long)m_Sim.ExecutedCommands().size();
		for (const SimPackRecord& pack : m_Sim.PackRecords())
			m_Activity.llWithheld += (long long)pack.WithheldPlayers.size();
	}
	const std::vector<std::string>& errors = m_Sim.Errors();
	if (!errors.empty() && m_strFirstFault.empty())
		m_strFirstFault = errors.front();
	m_iFaults += (int)errors.size();
	m_Sim.ClearRecords();
	m_Sim.ClearGameCalls();
}

void CBenchMatch::Finish()
{
	m_Sim.Unload();
	m_Sim.SetWatch(nullptr);
}
