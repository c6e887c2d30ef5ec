// The summary of a played scenario, and the pictures asked for.

#include "ScenarioRunner.h"
#include "TopDownPicture.h"

#include <algorithm>
#include <inttypes.h>

namespace
{
// Shown in full up to this many; beyond, a count.
const size_t LISTED = 8;

double Percent(long long part, long long whole)
{
	return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

struct Spread
{
	double dMean, dMedian, dP99, dMax;
};

Spread SpreadOf(std::vector<float> values)
{
	Spread spread = { 0.0, 0.0, 0.0, 0.0 };
	if (values.empty())
		return spread;
	double sum = 0.0;
	for (float value : values)
		sum += value;
	std::sort(values.begin(), values.end());
	spread.dMean = sum / static_cast<double>(values.size());
	spread.dMedian = values[values.size() / 2];
	spread.dP99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
	spread.dMax = values.back();
	return spread;
}
} // namespace

void CScenarioRunner::PrintSummary(FILE* out) const
{
	const MatchStats& s = m_Stats;
	const ScenarioServer& server = m_Scenario.Server;
	int worldBoxes = 0, doors = 0;
	for (const ScenarioBox& box : m_Scenario.Boxes)
	{
		if (box.strClass == "worldspawn")
			worldBoxes++;
		else if (box.strClass == "func_door_rotating")
			doors++;
	}
	int bots = 0, relays = 0;
	for (const ScenarioClient& client : m_Scenario.Clients)
	{
		bots += client.IsBot() ? 1 : 0;
		relays += client.IsRelay() ? 1 : 0;
	}
	fprintf(out, "Scenario %s\n", m_Scenario.strFile.c_str());
	// The Source server times nothing and tells no traces per decision.
	const bool timed = m_pServer->Clock() != nullptr;
	if (m_Options.eEngine != MATCH_GOLDSRC)
		fprintf(out, "  server: Source, vorlin_src loaded by %s\n",
			m_Options.eEngine == MATCH_SOURCE_METAMOD ? "Metamod:Source" : "the server-plugin loader");
	if (m_Options.eEngine == MATCH_GOLDSRC && server.iEngineEntries < SCENARIO_ENGINE_ENTRIES)
		fprintf(out, "  engine table: entries %d to %d are no engine code (an older engine)\n", server.iEngineEntries,
			SCENARIO_ENGINE_ENTRIES - 1);
	fprintf(out, "  map %s: %zu boxes (%d walls, %d rotating doors, %zu other)\n", server.strMap.c_str(),
		m_Scenario.Boxes.size(), worldBoxes, doors, m_Scenario.Boxes.size() - worldBoxes - doors);
	for (const ScenarioEvent& change : s.MapChanges)
		fprintf(out, "  map change at frame %d: %s, the same boxes\n", change.iFrame, change.strText.c_str());
	fprintf(out, "  clients: %zu in %d slots (%zu humans, %d %s, %d %s)\n", m_Scenario.Clients.size(), server.iSlots,
		m_Scenario.Clients.size() - bots - relays, bots, bots == 1 ? "bot" : "bots", relays, relays == 1 ? "relay" : "relays");
	fprintf(out, "  frames: %d of %.3f s (%.1f s of game time)\n", s.iFramesPlayed, server.flFrameTime,
		s.iFramesPlayed * server.flFrameTime);
	fprintf(out, "  client updates: %" PRId64 "\n", static_cast<int64_t>(s.llUpdates));
	fprintf(out, "  player entities asked about: %" PRId64 "\n", static_cast<int64_t>(s.llAsked));
	fprintf(out, "    sent:     %" PRId64 " (%.1f%%)\n", static_cast<int64_t>(s.llSent), Percent(s.llSent, s.llAsked));
	fprintf(out, "    withheld: %" PRId64 " (%.1f%%)\n", static_cast<int64_t>(s.llWithheld), Percent(s.llWithheld, s.llAsked));
	if (timed)
		fprintf(out, "      by wall:       %" PRId64 " (from the pair memory, no trace: %" PRId64 ")\n",
			static_cast<int64_t>(s.llWithheldBy[WITHHELD_WALL]), static_cast<int64_t>(s.llFromMemory));
	else
		fprintf(out, "      by wall:       %" PRId64 "\n", static_cast<int64_t>(s.llWithheldBy[WITHHELD_WALL]));
	fprintf(out, "      by flash:      %" PRId64 "\n", static_cast<int64_t>(s.llWithheldBy[WITHHELD_FLASH]));
	fprintf(out, "      by bot viewer: %" PRId64 "\n", static_cast<int64_t>(s.llWithheldBy[WITHHELD_BOT_VIEWER]));
	if (timed)
		fprintf(out, "  traces: %" PRId64 " in %" PRId64 " decisions that traced (%.1f each)\n", static_cast<int64_t>(s.llTraces),
			static_cast<int64_t>(s.llTracedDecisions),
			s.llTracedDecisions ? static_cast<double>(s.llTraces) / static_cast<double>(s.llTracedDecisions) : 0.0);
	else
		fprintf(out, "  traces: %" PRId64 "\n", static_cast<int64_t>(s.llTraces));
	fprintf(out, "  cvar queries: %" PRId64 " sent, %" PRId64 " answered\n", static_cast<int64_t>(s.llQueries),
		static_cast<int64_t>(s.llAnswers));
	fprintf(out, "  kicks: %zu\n", s.Kicks.size());
	for (size_t i = 0; i < s.Kicks.size() && i < LISTED; i++)
		fprintf(out, "    frame %d: %s (%s)\n", s.Kicks[i].iFrame, s.Kicks[i].strName.c_str(), s.Kicks[i].strReason.c_str());
	fprintf(out, "  chat lines: %zu\n", s.ChatLines.size());
	for (size_t i = 0; i < s.ChatLines.size() && i < LISTED; i++)
		fprintf(out, "    frame %d: %s\n", s.ChatLines[i].iFrame, s.ChatLines[i].strText.c_str());
	if (s.ChatLines.size() > LISTED)
		fprintf(out, "    ... %zu more\n", s.ChatLines.size() - LISTED);
	fprintf(out, "  console lines: %" PRId64 "\n", static_cast<int64_t>(s.llConsoleLines));

	if (timed)
	{
		Spread plugin = SpreadOf(s.FrameSeconds);
		Spread traces = SpreadOf(s.FrameTraceSeconds);
		fprintf(out, "  plugin time per frame, traces excluded: mean %.3f ms, median %.3f ms, 99%% %.3f ms, max %.3f ms\n",
			plugin.dMean * 1000.0, plugin.dMedian * 1000.0, plugin.dP99 * 1000.0, plugin.dMax * 1000.0);
		fprintf(out, "  time in the library's traces per frame: mean %.3f ms, max %.3f ms (clock reading of %.0f ns taken out)\n",
			traces.dMean * 1000.0, traces.dMax * 1000.0, s.flClockReading * 1e9);
	}

	if (m_pAudit)
		m_pAudit->Print(out);
	for (const std::string& picture : s.Pictures)
		fprintf(out, "  picture: %s\n", picture.c_str());
	for (size_t i = 0; i < s.Notes.size() && i < LISTED; i++)
		fprintf(out, "  note: %s\n", s.Notes[i].c_str());
	if (s.Notes.size() > LISTED)
		fprintf(out, "  ... %zu more notes\n", s.Notes.size() - LISTED);

	fprintf(out, "  expectations: %d passed, %d failed", s.iPassed, s.iFailed);
	if (s.iNotReached)
		fprintf(out, ", %d beyond the frames played", s.iNotReached);
	fprintf(out, "\n");
	for (const std::string& failure : s.Failures)
		fprintf(out, "    FAILED %s\n", failure.c_str());
	fprintf(out, "  simulator errors: %zu\n", s.SimErrors.size());
	for (size_t i = 0; i < s.SimErrors.size() && i < LISTED; i++)
		fprintf(out, "    %s\n", s.SimErrors[i].c_str());
	fprintf(out, "%s\n", Passed() ? "PASSED" : "FAILED");
}

void CScenarioRunner::WritePictures(int frame)
{
	for (const PictureRequest& request : m_Options.Pictures)
	{
		if (request.iFrame != frame)
			continue;
		int viewer = m_Scenario.FindClient(request.strViewer) + 1;
		if (viewer < 1 || !InGame(viewer))
		{
			m_Stats.Notes.push_back("picture " + request.strPath + ": " + request.strViewer + " is not in the game at frame " + std::to_string(frame));
			continue;
		}
		MatchPlayerView view = m_pServer->View(viewer);
		const WithheldReason reason = ReasonFor(viewer, SeenThrough(viewer));
		std::vector<PicturePlayer> players;
		for (int slot = 1; slot <= static_cast<int>(m_Scenario.Clients.size()); slot++)
		{
			if (!InGame(slot))
				continue;
			MatchPlayerView v = m_pServer->View(slot);
			PicturePlayer player;
			player.iSlot = slot;
			player.strName = Name(slot);
			player.iTeam = v.iTeam;
			for (int k = 0; k < 3; k++)
			{
				player.vecOrigin[k] = v.vecOrigin[k];
				player.vecAbsMins[k] = v.vecAbsMins[k];
				player.vecAbsMaxs[k] = v.vecAbsMaxs[k];
			}
			player.bViewer = slot == viewer;
			bool sent = Decision(viewer, slot) == DECISION_SENT;
			bool enemy = player.iTeam != view.iTeam;
			if (sent)
				player.eState = enemy ? PICTURE_SENT : PICTURE_TEAMMATE;
			else
				player.eState = reason == WITHHELD_BOT_VIEWER ? PICTURE_BOT_VIEWER
					: reason == WITHHELD_FLASH ? PICTURE_FLASH : PICTURE_WALL;
			if (m_pAudit && !player.bViewer && enemy && reason == WITHHELD_WALL)
			{
				bool visible = m_pAudit->Sample(view.vecEye, player.vecAbsMins, player.vecAbsMaxs);
				if (sent && !visible)
					player.strNote = "leak";
				else if (!sent && visible)
					player.strNote = "false hide";
			}
			players.push_back(player);
		}
		std::string title = m_Scenario.Server.strMap + ", frame " + std::to_string(frame) + ", as " + request.strViewer + " sees it";
		std::string error;
		if (WriteTopDownSvg(request.strPath.c_str(), m_pServer->World(), players, title.c_str(), &error))
			m_Stats.Pictures.push_back(request.strPath + " (" + request.strViewer + ", frame " + std::to_string(frame) + ")");
		else
			m_Stats.Notes.push_back("picture: " + error);
	}
}
