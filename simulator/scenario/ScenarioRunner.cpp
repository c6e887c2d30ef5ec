// Playing a scenario: the set-up, the frame loop, the timed actions and the
// watch over every decision about a player entity.

#include "ScenarioRunner.h"

#include <string.h>

namespace
{
// Screen-fade times are counted in 1/4096 s.
const float FADE_UNITS = 4096.0f;
// A fade above this alpha leaves the screen white: a full flash.
const int FULL_FLASH_ALPHA = 250;
// The client's interpolation variable, as the engine names it.
const char INTERP_CVAR[] = "ex_interp";
// Entity slots the map's crates and doors may use beside the clients.
const int SPARE_ENTITIES = 64;
// A text message to the middle of the screen, which the console does not show.
const int HUD_PRINTCENTER_DEST = 4;
} // namespace

CScenarioRunner::CScenarioRunner(const Scenario& scenario, const RunOptions& options)
	: m_Scenario(scenario), m_Options(options), m_iSlots(scenario.Server.iSlots), m_iFrames(0), m_iFrame(0),
	  m_iNextAction(0), m_iNextProgress(0)
{
	m_iFrames = scenario.Server.iFrames;
	if (m_Options.iFrames > 0 && m_Options.iFrames < m_iFrames)
		m_iFrames = m_Options.iFrames;
	m_Players.resize(m_iSlots + 1);
	for (Player& player : m_Players)
	{
		memset(player.vecPos, 0, sizeof(player.vecPos));
		player.flFlashEnd = 0.0f;
	}
	for (size_t i = 0; i < scenario.Clients.size(); i++)
		memcpy(m_Players[i + 1].vecPos, scenario.Clients[i].vecStart, sizeof(float) * 3);
	m_Decisions.assign((m_iSlots + 1) * (m_iSlots + 1), DECISION_NONE);
	m_HasUpdate.assign(m_iSlots + 1, false);
	m_Expects.resize(scenario.Expects.size());
}

CScenarioRunner::~CScenarioRunner()
{
	// The library may call out while it is closed; nothing is watched then.
	m_Sim.SetWatch(nullptr);
	m_Sim.Unload();
}

const char* CScenarioRunner::Name(int slot) const
{
	if (slot >= 1 && slot <= static_cast<int>(m_Scenario.Clients.size()))
		return m_Scenario.Clients[slot - 1].strName.c_str();
	return "?";
}

void CScenarioRunner::Note(int line, const std::string& text)
{
	m_Stats.Notes.push_back(m_Scenario.strFile + ":" + std::to_string(line) + ": frame " + std::to_string(m_iFrame) + ": " + text);
}

bool CScenarioRunner::Load()
{
	SimConfig config;
	config.strGameLibrary = m_Options.strShim;
	config.strStandinLibrary = m_Options.strStandin;
	config.strGameDir = m_Options.strGameDir;
	config.iMaxClients = m_iSlots;
	config.iMaxEntities = m_iSlots + 1 + static_cast<int>(m_Scenario.Boxes.size()) + SPARE_ENTITIES;
	config.flFrameTime = m_Scenario.Server.flFrameTime;
	config.iCvarAnswerDelay = m_Scenario.Server.iAnswerDelay;
	// A bot's client is asked about too, so what the library decides for it shows.
	config.bPackForBots = true;
	m_Sim.SetWatch(this);
	m_Sim.StartDigest();
	if (!m_Sim.Load(config))
	{
		m_strLoadError = "cannot load " + m_Options.strShim + ": " + m_Sim.GetError();
		return false;
	}
	if (!m_Sim.HasStandin())
	{
		m_strLoadError = "the stand-in mod " + m_Options.strStandin + " could not be bound";
		return false;
	}
	// Every client answers these unless his own line says otherwise.
	for (const ScenarioCvar& cvar : m_Scenario.DefaultCvars)
		m_Sim.SetDefaultClientCvar(cvar.strName.c_str(), cvar.strValue.c_str());
	if (!m_Sim.StartMap(m_Scenario.Server.strMap.c_str()))
	{
		m_strLoadError = "the map did not start";
		return false;
	}
	return true;
}

void CScenarioRunner::BuildMap()
{
	BuildBoxes();
	if (m_Options.bAudit)
		m_pAudit.reset(new CHidingAudit(m_Sim.World(), m_iSlots, m_Options.iAuditGrid));
}

void CScenarioRunner::BuildBoxes()
{
	for (const ScenarioBox& box : m_Scenario.Boxes)
	{
		if (box.strClass == "worldspawn")
			m_Sim.AddWorldBox(box.vecMins, box.vecMaxs);
		else if (m_Sim.CreateBoxEntity(box.strClass.c_str(), box.vecMins, box.vecMaxs) < 0)
			Note(box.iLine, "no entity left for the " + box.strClass);
	}
}

void CScenarioRunner::ChangeMap(const ScenarioAction& action)
{
	// The clients stay connected and enter the new map as the engine has
	// them do; the game spawns them afresh: alive, solid, playing, on their
	// teams. A flash ends with the map.
	std::vector<int> teams(m_iSlots + 1, 0);
	for (int slot = 1; slot <= m_iSlots; slot++)
		if (m_Sim.IsConnected(slot))
			teams[slot] = m_Sim.GetTeam(slot);
	if (!m_Sim.StartMap(action.strText.c_str()))
	{
		Note(action.iLine, "the map " + action.strText + " did not start");
		return;
	}
	BuildBoxes();
	m_Stats.MapChanges.push_back({ m_iFrame, action.strText });
	for (int slot = 1; slot <= m_iSlots; slot++)
	{
		m_Players[slot].flFlashEnd = 0.0f;
		if (!m_Sim.IsConnected(slot))
			continue;
		m_Sim.SetTeam(slot, teams[slot]);
		m_Sim.SetDeadFlag(slot, DEAD_NO);
		m_Sim.SetSolid(slot, SOLID_SLIDEBOX);
		m_Sim.SetSpectator(slot, false);
		m_Sim.SetWatchedPlayer(slot, 0);
		const float* pos = m_Players[slot].vecPos;
		m_Sim.SetOrigin(slot, pos[0], pos[1], pos[2]);
	}
}

void CScenarioRunner::SetState(const ScenarioAction& action)
{
	int slot = action.iClient;
	if (action.iDeadFlag != SCENARIO_KEEP)
		m_Sim.SetDeadFlag(slot, action.iDeadFlag);
	if (action.iSolid != SCENARIO_KEEP)
		m_Sim.SetSolid(slot, action.iSolid ? SOLID_SLIDEBOX : SOLID_NOT);
	if (action.iSpectator != SCENARIO_KEEP)
		m_Sim.SetSpectator(slot, action.iSpectator != 0);
	if (action.iWatched != SCENARIO_KEEP)
		m_Sim.SetWatchedPlayer(slot, action.iWatched);
}

void CScenarioRunner::Join(int slot, int line)
{
	const ScenarioClient& client = m_Scenario.Clients[slot - 1];
	if (m_Sim.IsConnected(slot))
	{
		Note(line, client.strName + " is in the game already");
		return;
	}
	if (m_Sim.ConnectClient(client.strName.c_str(), client.strAuthId.c_str(), slot, true) != slot)
	{
		Note(line, client.strName + " was refused");
		return;
	}
	m_Sim.SetTeam(slot, client.iTeam);
	m_Sim.SetPing(slot, client.iPing);
	m_Sim.SetClientAnswerDelay(slot, client.iAnswerDelay == SCENARIO_NEVER ? SIM_NEVER_ANSWERS : client.iAnswerDelay);
	m_Sim.SetClientCvar(slot, INTERP_CVAR, client.strInterp.c_str());
	for (const ScenarioCvar& cvar : client.Cvars)
		m_Sim.SetClientCvar(slot, cvar.strName.c_str(), cvar.strValue.c_str());
	const float* pos = m_Players[slot].vecPos;
	m_Sim.SetOrigin(slot, pos[0], pos[1], pos[2]);
	memset(m_Sim.GetVars(slot)->velocity, 0, sizeof(float) * 3);
	m_Players[slot].flFlashEnd = 0.0f;
}

void CScenarioRunner::Apply(const ScenarioAction& action)
{
	int slot = action.iClient;
	Player* player = slot > 0 ? &m_Players[slot] : nullptr;
	// Where a player stands and walks is kept while he is away too.
	switch (action.eKind)
	{
	case ScenarioAction::JOIN:
		Join(slot, action.iLine);
		return;
	case ScenarioAction::PLACE:
		player->Walk.Stop();
		memcpy(player->vecPos, action.vec, sizeof(action.vec));
		if (m_Sim.IsConnected(slot))
			m_Sim.SetOrigin(slot, action.vec[0], action.vec[1], action.vec[2]);
		return;
	case ScenarioAction::WALK:
		player->Walk.Start(action);
		return;
	case ScenarioAction::STOP:
		player->Walk.Stop();
		return;
	case ScenarioAction::CONSOLE:
		m_Sim.ServerConsole(action.strText.c_str());
		return;
	case ScenarioAction::MAP:
		ChangeMap(action);
		return;
	default:
		break;
	}

	if (slot > 0 && !m_Sim.IsConnected(slot))
	{
		Note(action.iLine, std::string(Name(slot)) + " is not in the game");
		return;
	}
	switch (action.eKind)
	{
	case ScenarioAction::LEAVE:
		m_Sim.DisconnectClient(slot);
		break;
	case ScenarioAction::FLASH:
	{
		int hold = static_cast<int>(action.flHold * FADE_UNITS + 0.5f);
		int fade = static_cast<int>(action.flFade * FADE_UNITS + 0.5f);
		// The end as the game's message gives it: now plus the hold.
		float now = m_Sim.GetTime();
		float end = action.iValue > FULL_FLASH_ALPHA ? now + static_cast<float>(hold) * (1.0f / FADE_UNITS) : 0.0f;
		if (!m_Sim.Flash(slot > 0 ? slot : 0, fade, hold, action.iValue))
		{
			Note(action.iLine, "the stand-in refused the flash");
			break;
		}
		for (int s = 1; s <= m_iSlots; s++)
			if (slot == SCENARIO_ALL ? m_Sim.IsConnected(s) : s == slot)
				m_Players[s].flFlashEnd = end;
		break;
	}
	case ScenarioAction::COMMAND:
		m_Sim.ClientCommand(slot, action.strText.c_str());
		break;
	case ScenarioAction::PING:
		m_Sim.SetPing(slot, action.iValue);
		break;
	case ScenarioAction::TEAM:
		m_Sim.SetTeam(slot, action.iValue);
		break;
	case ScenarioAction::SETCVAR:
		m_Sim.SetClientCvar(slot, action.strText.c_str(), action.strValue.c_str());
		break;
	case ScenarioAction::RENAME:
		m_Sim.RenameClient(slot, action.strText.c_str());
		break;
	case ScenarioAction::STATE:
		SetState(action);
		break;
	case ScenarioAction::ANSWERDELAY:
		m_Sim.SetClientAnswerDelay(slot, action.iValue == SCENARIO_NEVER ? SIM_NEVER_ANSWERS : action.iValue);
		break;
	default:
		break;
	}
}

void CScenarioRunner::MovePlayers()
{
	float seconds = m_Scenario.Server.flFrameTime;
	for (int slot = 1; slot <= static_cast<int>(m_Scenario.Clients.size()); slot++)
	{
		Player& player = m_Players[slot];
		float before[3];
		memcpy(before, player.vecPos, sizeof(before));
		if (player.Walk.IsWalking())
			player.Walk.Step(seconds, player.vecPos);
		if (!m_Sim.IsConnected(slot))
			continue;
		m_Sim.SetOrigin(slot, player.vecPos[0], player.vecPos[1], player.vecPos[2]);
		// The library predicts from the velocity: it is what the step was.
		float* velocity = m_Sim.GetVars(slot)->velocity;
		for (int k = 0; k < 3; k++)
			velocity[k] = (player.vecPos[k] - before[k]) / seconds;
	}
}

bool CScenarioRunner::IsFlashed(int slot) const
{
	return m_Players[slot].flFlashEnd > m_Sim.GetTime();
}

int CScenarioRunner::SeenThrough(int viewer) const
{
	// A dead viewer without a body watching a player in the game sees
	// through that player's eyes.
	const entvars_t* v = m_Sim.GetVars(viewer);
	int watched = v->iuser2;
	if (v->deadflag > DEAD_DYING && v->solid == SOLID_NOT && watched >= 1
		&& watched <= static_cast<int>(m_Scenario.Clients.size()) && watched != viewer && InGame(watched))
		return watched;
	return viewer;
}

WithheldReason CScenarioRunner::ReasonFor(int viewer) const
{
	if (m_Scenario.Clients[viewer - 1].IsBot())
		return WITHHELD_BOT_VIEWER;
	if (IsFlashed(SeenThrough(viewer)))
		return WITHHELD_FLASH;
	return WITHHELD_WALL;
}

void CScenarioRunner::OnPacked(int iEnt, int iHost, int iResult)
{
	int clients = static_cast<int>(m_Scenario.Clients.size());
	if (iHost < 1 || iHost > clients)
		return;
	m_HasUpdate[iHost] = true;
	if (iEnt < 1 || iEnt > clients || iEnt == iHost)
		return;
	int traces = m_Clock.TracesInCall();
	m_Decisions[iHost * (m_iSlots + 1) + iEnt] = iResult ? DECISION_SENT : DECISION_WITHHELD;
	m_Stats.llAsked++;
	if (traces > 0)
		m_Stats.llTracedDecisions++;
	WithheldReason reason = ReasonFor(iHost);
	if (iResult)
		m_Stats.llSent++;
	else
	{
		m_Stats.llWithheld++;
		m_Stats.llWithheldBy[reason]++;
		if (reason == WITHHELD_WALL && traces == 0)
			m_Stats.llFromMemory++;
	}

	// The audit judges the pairs the wall test decides: enemies, a viewer
	// that is neither bot, relay, spectator nor flashed, a target that is no
	// bot; from the eyes of the player a dead viewer watches.
	if (!m_pAudit || reason != WITHHELD_WALL)
		return;
	const ScenarioClient& viewer = m_Scenario.Clients[iHost - 1];
	const ScenarioClient& target = m_Scenario.Clients[iEnt - 1];
	if (viewer.IsRelay() || target.IsBot() || (m_Sim.GetVars(iHost)->flags & FL_SPECTATOR) != 0)
		return;
	int eyes = SeenThrough(iHost);
	if (eyes == iEnt || m_Sim.GetTeam(eyes) == m_Sim.GetTeam(iEnt))
		return;
	const entvars_t* v = m_Sim.GetVars(eyes);
	const entvars_t* t = m_Sim.GetVars(iEnt);
	float eye[3], mins[3], maxs[3];
	for (int k = 0; k < 3; k++)
	{
		eye[k] = v->origin[k] + v->view_ofs[k];
		mins[k] = t->origin[k] + t->mins[k];
		maxs[k] = t->origin[k] + t->maxs[k];
	}
	m_pAudit->Observe(m_iFrame, iHost, iEnt, eye, mins, maxs, iResult != 0);
}

void CScenarioRunner::Harvest(int frame)
{
	m_FrameKicks = m_Sim.Kicks();
	for (const SimKick& kick : m_FrameKicks)
	{
		m_Stats.Kicks.push_back(kick);
		m_Stats.Kicks.back().iFrame = frame;
	}
	m_FrameChat = m_Sim.ChatLines();
	for (const std::string& line : m_FrameChat)
		m_Stats.ChatLines.push_back({ frame, line });
	m_FrameConsole.clear();
	std::string text = m_strConsoleTail + m_Sim.ConsoleText();
	size_t start = 0;
	for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
	{
		m_FrameConsole.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	m_strConsoleTail = text.substr(start);
	m_Stats.llConsoleLines += static_cast<long long>(m_FrameConsole.size());
	m_FrameLog.clear();
	for (const SimLogLine& line : m_Sim.LogLines())
		m_FrameLog.push_back(line.strText);
	HarvestClientLines();
	m_FrameQueries.clear();
	for (const SimCvarQuery& query : m_Sim.CvarQueries())
		m_FrameQueries.push_back({ query.iSlot, query.strName });
	m_Stats.llQueries += static_cast<long long>(m_Sim.CvarQueries().size());
	m_Stats.llAnswers += static_cast<long long>(m_Sim.CvarAnswers().size());
	for (const std::string& error : m_Sim.Errors())
		m_Stats.SimErrors.push_back("frame " + std::to_string(frame) + ": " + error);
	// Records of a long match would fill the memory: they are read once.
	m_Sim.ClearRecords();
	m_Sim.ClearGameCalls();
}

void CScenarioRunner::HarvestClientLines()
{
	// What a client's console shows: the engine's prints to him and the
	// text messages he gets, but for those to the middle of the screen.
	m_FrameClient.clear();
	auto add = [this](int slot, const std::string& text) {
		size_t start = 0;
		while (start < text.size())
		{
			size_t end = text.find('\n', start);
			if (end == std::string::npos)
				end = text.size();
			m_FrameClient.push_back({ slot, text.substr(start, end - start) });
			start = end + 1;
		}
	};
	for (const SimClientPrint& print : m_Sim.ClientPrints())
		add(print.iSlot, print.strText);
	for (const SimTextMessage& message : m_Sim.TextMessages())
	{
		if (message.iDest == HUD_PRINTCENTER_DEST)
			continue;
		if (message.iReceiver != 0)
			add(message.iReceiver, message.strRendered);
		else
			for (int slot = 1; slot <= static_cast<int>(m_Scenario.Clients.size()); slot++)
				if (m_Sim.IsConnected(slot))
					add(slot, message.strRendered);
	}
}

void CScenarioRunner::Progress(int frame)
{
	if (!m_Options.pProgress || frame < m_iNextProgress)
		return;
	int percent = static_cast<int>(static_cast<long long>(frame) * 100 / m_iFrames);
	fprintf(m_Options.pProgress, "vorlin_match: frame %d of %d (%d%%)\n", frame, m_iFrames, percent);
	fflush(m_Options.pProgress);
	int tenth = percent / 10 + 1;
	m_iNextProgress = static_cast<int>((static_cast<long long>(m_iFrames) * tenth + 9) / 10);
}

bool CScenarioRunner::Run()
{
	if (!Load())
		return false;
	BuildMap();
	m_iNextProgress = (m_iFrames + 9) / 10;
	double reading = CLibraryClock::ReadingSeconds();
	m_Stats.flClockReading = static_cast<float>(reading);

	for (m_iFrame = 0; m_iFrame <= m_iFrames; m_iFrame++)
	{
		double gameBefore = m_Clock.GameSeconds();
		double traceBefore = m_Clock.TraceSeconds();
		long long callsBefore = m_Clock.GameCalls();
		long long tracesBefore = m_Clock.Traces();
		for (size_t i = 0; i < m_Scenario.Clients.size(); i++)
			if (m_Scenario.Clients[i].iJoinFrame == m_iFrame)
				Join(static_cast<int>(i) + 1, m_Scenario.Clients[i].iLine);
		while (m_iNextAction < m_Scenario.Actions.size() && m_Scenario.Actions[m_iNextAction].iFrame == m_iFrame)
			Apply(m_Scenario.Actions[m_iNextAction++]);
		if (m_iFrame > 0)
		{
			MovePlayers();
			memset(m_Decisions.data(), DECISION_NONE, m_Decisions.size());
			m_HasUpdate.assign(m_iSlots + 1, false);
			m_Sim.RunFrame();
			for (int slot = 1; slot <= m_iSlots; slot++)
				if (m_HasUpdate[slot])
					m_Stats.llUpdates++;
			m_Stats.iFramesPlayed = m_iFrame;
		}
		Harvest(m_iFrame);
		CheckFrame(m_iFrame);
		if (m_iFrame > 0)
		{
			WritePictures(m_iFrame);
			// About one clock reading per call and per trace lands in the
			// plugin's time, and one per trace in the traces' time.
			double traces = static_cast<double>(m_Clock.Traces() - tracesBefore);
			double calls = static_cast<double>(m_Clock.GameCalls() - callsBefore);
			double trace = m_Clock.TraceSeconds() - traceBefore;
			double plugin = m_Clock.GameSeconds() - gameBefore - trace - (calls + traces) * reading;
			trace -= traces * reading;
			m_Stats.FrameSeconds.push_back(static_cast<float>(plugin > 0.0 ? plugin : 0.0));
			m_Stats.FrameTraceSeconds.push_back(static_cast<float>(trace > 0.0 ? trace : 0.0));
			Progress(m_iFrame);
		}
	}
	m_iFrame = m_iFrames;
	m_Stats.llTraces = m_Clock.Traces();
	Finish();
	return true;
}

bool CScenarioRunner::Passed() const
{
	return m_strLoadError.empty() && m_Stats.iFailed == 0 && m_Stats.SimErrors.empty();
}
