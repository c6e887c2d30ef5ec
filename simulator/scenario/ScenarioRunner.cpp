// Playing a scenario: the set-up, the frame loop, the timed actions and the
// watch over every decision about a player entity.

#include "ScenarioRunner.h"

#include <string.h>

namespace
{
// Entity slots the map's crates and doors may use beside the clients.
const int SPARE_ENTITIES = 64;

// The lines of text that end in a line end; *rest gets what follows the last.
std::vector<std::string> CompleteLines(const std::string& text, std::string* rest)
{
	std::vector<std::string> lines;
	size_t start = 0;
	for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
	{
		lines.push_back(text.substr(start, end - start));
		start = end + 1;
	}
	*rest = text.substr(start);
	return lines;
}

IMatchServer* NewServer(MatchEngine engine)
{
#if defined(VRL_MATCH_SOURCE)
	if (engine != MATCH_GOLDSRC)
		return NewSourceMatchServer(engine == MATCH_SOURCE_METAMOD);
#endif
	return NewGoldSrcMatchServer();
}
} // namespace

CScenarioRunner::CScenarioRunner(const Scenario& scenario, const RunOptions& options)
	: m_Scenario(scenario), m_Options(options), m_iSlots(scenario.Server.iSlots), m_iFrames(0), m_iFrame(0),
	  m_iNextAction(0), m_iNextProgress(0)
{
	m_pServer.reset(NewServer(options.eEngine));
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
	MatchServerOptions options;
	options.strLibrary = m_Options.strShim;
	options.strStandin = m_Options.strStandin;
	options.strGameDir = m_Options.strGameDir;
	options.iSlots = m_iSlots;
	options.iEntities = m_iSlots + 1 + static_cast<int>(m_Scenario.Boxes.size()) + SPARE_ENTITIES;
	options.flFrameTime = m_Scenario.Server.flFrameTime;
	options.iAnswerDelay = m_Scenario.Server.iAnswerDelay;
	options.bUpdatesByEntity = m_Options.bUpdatesByEntity;
	options.iEngineEntries = m_Scenario.Server.iEngineEntries;
	if (!m_pServer->Load(options, this, &m_strLoadError))
		return false;
	// Every client answers these unless his own line says otherwise.
	for (const ScenarioCvar& cvar : m_Scenario.DefaultCvars)
		m_pServer->SetDefaultClientCvar(cvar.strName.c_str(), cvar.strValue.c_str());
	if (!m_pServer->StartMap(m_Scenario.Server.strMap.c_str()))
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
		m_pAudit.reset(new CHidingAudit(m_pServer->World(), m_iSlots, m_Options.iAuditGrid));
}

void CScenarioRunner::BuildBoxes()
{
	for (const ScenarioBox& box : m_Scenario.Boxes)
	{
		if (box.strClass == "worldspawn")
			m_pServer->AddWorldBox(box.vecMins, box.vecMaxs);
		else if (!m_pServer->AddEntityBox(box.strClass.c_str(), box.vecMins, box.vecMaxs))
			Note(box.iLine, "no entity left for the " + box.strClass);
	}
}

void CScenarioRunner::ChangeMap(const ScenarioAction& action)
{
	// The humans stay connected and enter the new map as the engine has
	// them do; a bot the engine dropped with the old map is added again, as
	// its plugin or the game adds it at a map start. The game spawns them
	// all afresh: alive, solid, playing, on their teams. A flash ends with
	// the map.
	std::vector<int> teams(m_iSlots + 1, 0);
	std::vector<bool> connected(m_iSlots + 1, false);
	for (int slot = 1; slot <= m_iSlots; slot++)
		if (m_pServer->IsConnected(slot))
		{
			connected[slot] = true;
			teams[slot] = m_pServer->GetTeam(slot);
		}
	if (!m_pServer->StartMap(action.strText.c_str()))
	{
		Note(action.iLine, "the map " + action.strText + " did not start");
		return;
	}
	BuildBoxes();
	m_Stats.MapChanges.push_back({ m_iFrame, action.strText });
	for (int slot = 1; slot <= m_iSlots; slot++)
	{
		m_Players[slot].flFlashEnd = 0.0f;
		if (connected[slot] && !m_pServer->IsConnected(slot))
		{
			// Only a client of the scenario is connected.
			const ScenarioClient& client = m_Scenario.Clients[slot - 1];
			if ((client.IsBot() || client.bGameBot) && !m_pServer->Join(slot, client, m_Players[slot].vecPos))
				Note(action.iLine, client.strName + " was not added again");
		}
		if (!m_pServer->IsConnected(slot))
			continue;
		m_pServer->Respawn(slot, teams[slot], m_Players[slot].vecPos);
	}
}

void CScenarioRunner::Join(int slot, int line)
{
	const ScenarioClient& client = m_Scenario.Clients[slot - 1];
	if (m_pServer->IsConnected(slot))
	{
		Note(line, client.strName + " is in the game already");
		return;
	}
	bool delayKept = m_pServer->Join(slot, client, m_Players[slot].vecPos);
	if (!m_pServer->IsConnected(slot))
	{
		Note(line, client.strName + " was refused");
		return;
	}
	if (!delayKept)
		Note(line, client.strName + "'s own answer delay is not offered by this server");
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
		if (m_pServer->IsConnected(slot))
			m_pServer->Move(slot, action.vec, MATCH_STILL);
		return;
	case ScenarioAction::WALK:
		player->Walk.Start(action);
		return;
	case ScenarioAction::STOP:
		player->Walk.Stop();
		return;
	case ScenarioAction::CONSOLE:
		m_pServer->ServerConsole(action.strText.c_str());
		return;
	case ScenarioAction::MAP:
		ChangeMap(action);
		return;
	default:
		break;
	}

	if (slot > 0 && !m_pServer->IsConnected(slot))
	{
		Note(action.iLine, std::string(Name(slot)) + " is not in the game");
		return;
	}
	switch (action.eKind)
	{
	case ScenarioAction::LEAVE:
		m_pServer->Disconnect(slot);
		break;
	case ScenarioAction::FLASH:
	{
		// The end the library should hold, by its engine's rule; each
		// player's own when the rule leaves a running flash alone.
		const float unset = -1.0f;
		float end = unset;
		if (!m_pServer->Flash(slot > 0 ? slot : 0, action.flFade, action.flHold, action.iValue, &end))
		{
			Note(action.iLine, "the stand-in refused the flash");
			break;
		}
		for (int s = 1; s <= m_iSlots; s++)
			if (end != unset && (slot == SCENARIO_ALL ? m_pServer->IsConnected(s) : s == slot))
				m_Players[s].flFlashEnd = end;
		break;
	}
	case ScenarioAction::COMMAND:
		m_pServer->ClientCommand(slot, action.strText.c_str());
		break;
	case ScenarioAction::PING:
		m_pServer->SetPing(slot, action.iValue);
		break;
	case ScenarioAction::TEAM:
		m_pServer->SetTeam(slot, action.iValue);
		break;
	case ScenarioAction::SETCVAR:
		m_pServer->SetClientCvar(slot, action.strText.c_str(), action.strValue.c_str());
		break;
	case ScenarioAction::RENAME:
		m_pServer->Rename(slot, action.strText.c_str());
		break;
	case ScenarioAction::STATE:
		m_pServer->SetState(slot, action.iDeadFlag, action.iSolid, action.iSpectator, action.iWatched);
		break;
	case ScenarioAction::ANSWERDELAY:
		if (!m_pServer->SetAnswerDelay(slot, action.iValue))
			Note(action.iLine, "a client's own answer delay is not offered by this server");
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
		if (!m_pServer->IsConnected(slot))
			continue;
		// The library predicts from the velocity: it is what the step was.
		float velocity[3];
		for (int k = 0; k < 3; k++)
			velocity[k] = (player.vecPos[k] - before[k]) / seconds;
		m_pServer->Move(slot, player.vecPos, velocity);
	}
}

bool CScenarioRunner::IsFlashed(int slot) const
{
	return m_Players[slot].flFlashEnd > m_pServer->GetTime();
}

int CScenarioRunner::SeenThrough(int viewer) const
{
	// A dead viewer without a body watching a player in the game sees
	// through that player's eyes.
	MatchPlayerView v = m_pServer->View(viewer);
	int watched = v.iWatched;
	if (v.bWatchesOthers && watched >= 1
		&& watched <= static_cast<int>(m_Scenario.Clients.size()) && watched != viewer && InGame(watched))
		return watched;
	return viewer;
}

WithheldReason CScenarioRunner::ReasonFor(int viewer, int eyes) const
{
	if (m_Scenario.Clients[viewer - 1].IsBot())
		return WITHHELD_BOT_VIEWER;
	if (IsFlashed(eyes))
		return WITHHELD_FLASH;
	return WITHHELD_WALL;
}

void CScenarioRunner::OnDecision(int iEnt, int iHost, bool bSent, int iTraces)
{
	int clients = static_cast<int>(m_Scenario.Clients.size());
	if (iHost < 1 || iHost > clients)
		return;
	m_HasUpdate[iHost] = true;
	if (iEnt < 1 || iEnt > clients || iEnt == iHost)
		return;
	m_Decisions[iHost * (m_iSlots + 1) + iEnt] = bSent ? DECISION_SENT : DECISION_WITHHELD;
	m_Stats.llAsked++;
	if (iTraces > 0)
		m_Stats.llTracedDecisions++;
	int eyes = SeenThrough(iHost);
	WithheldReason reason = ReasonFor(iHost, eyes);
	if (bSent)
		m_Stats.llSent++;
	else
	{
		m_Stats.llWithheld++;
		m_Stats.llWithheldBy[reason]++;
		if (reason == WITHHELD_WALL && iTraces == 0)
			m_Stats.llFromMemory++;
	}

	// The audit judges the pairs the wall test decides: enemies, a viewer
	// that is neither bot, relay, spectator nor flashed, a target that is no
	// bot; from the eyes of the player a dead viewer watches.
	if (!m_pAudit || reason != WITHHELD_WALL)
		return;
	const ScenarioClient& viewer = m_Scenario.Clients[iHost - 1];
	const ScenarioClient& target = m_Scenario.Clients[iEnt - 1];
	if (viewer.IsRelay() || target.IsBot() || m_pServer->View(iHost).bSpectator)
		return;
	if (eyes == iEnt || m_pServer->GetTeam(eyes) == m_pServer->GetTeam(iEnt))
		return;
	MatchPlayerView v = m_pServer->View(eyes);
	MatchPlayerView t = m_pServer->View(iEnt);
	m_pAudit->Observe(m_iFrame, iHost, iEnt, v.vecEye, t.vecAbsMins, t.vecAbsMaxs, bSent);
}

void CScenarioRunner::Harvest(int frame)
{
	// The server fills every part of it afresh.
	MatchRecords& records = m_FrameRecords;
	m_pServer->Harvest(&records);
	for (const MatchKick& kick : records.Kicks)
	{
		m_Stats.Kicks.push_back(kick);
		m_Stats.Kicks.back().iFrame = frame;
	}
	for (const std::string& line : records.Chat)
		m_Stats.ChatLines.push_back({ frame, line });
	// A console line that has not ended yet waits for the next frame.
	m_FrameConsole = CompleteLines(m_strConsoleTail + records.strConsole, &m_strConsoleTail);
	m_Stats.llConsoleLines += static_cast<long long>(m_FrameConsole.size());
	// What a client's console shows, line by line; a print ends a line.
	m_FrameClient.clear();
	for (const MatchClientLine& client : records.ClientLines)
	{
		std::string rest;
		for (const std::string& line : CompleteLines(client.strText, &rest))
			m_FrameClient.push_back({ client.iSlot, line });
		if (!rest.empty())
			m_FrameClient.push_back({ client.iSlot, rest });
	}
	m_Stats.llQueries += static_cast<long long>(records.Queries.size());
	m_Stats.llAnswers += records.llAnswers;
	for (const std::string& error : records.Errors)
		m_Stats.SimErrors.push_back("frame " + std::to_string(frame) + ": " + error);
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
	const CLibraryClock* clock = m_pServer->Clock();
	// A server that times nothing gives frames of no time.
	CLibraryClock none;
	const CLibraryClock& timing = clock ? *clock : none;
	double reading = clock ? CLibraryClock::ReadingSeconds() : 0.0;
	m_Stats.flClockReading = static_cast<float>(reading);

	for (m_iFrame = 0; m_iFrame <= m_iFrames; m_iFrame++)
	{
		double gameBefore = timing.GameSeconds();
		double traceBefore = timing.TraceSeconds();
		long long callsBefore = timing.GameCalls();
		long long tracesBefore = timing.Traces();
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
			m_pServer->RunFrame();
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
			double traces = static_cast<double>(timing.Traces() - tracesBefore);
			double calls = static_cast<double>(timing.GameCalls() - callsBefore);
			double trace = timing.TraceSeconds() - traceBefore;
			double plugin = timing.GameSeconds() - gameBefore - trace - (calls + traces) * reading;
			trace -= traces * reading;
			m_Stats.FrameSeconds.push_back(static_cast<float>(plugin > 0.0 ? plugin : 0.0));
			m_Stats.FrameTraceSeconds.push_back(static_cast<float>(trace > 0.0 ? trace : 0.0));
			Progress(m_iFrame);
		}
	}
	m_iFrame = m_iFrames;
	m_Stats.llTraces = m_pServer->Traces();
	Finish();
	return true;
}

bool CScenarioRunner::Passed() const
{
	return m_strLoadError.empty() && m_Stats.iFailed == 0 && m_Stats.SimErrors.empty();
}
