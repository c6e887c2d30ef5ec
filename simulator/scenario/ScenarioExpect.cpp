// Checking the expectations, frame by frame.

#include "ScenarioRunner.h"

#include <algorithm>

namespace
{
bool Holds(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

bool AnyHolds(const std::vector<std::string>& lines, const std::string& part, std::string* found)
{
	for (const std::string& line : lines)
		if (Holds(line, part))
		{
			*found = line;
			return true;
		}
	return false;
}
} // namespace

void CScenarioRunner::CheckFrame(int frame)
{
	for (size_t i = 0; i < m_Scenario.Expects.size(); i++)
	{
		const ScenarioExpect& expect = m_Scenario.Expects[i];
		int last = expect.iLast == SCENARIO_END ? m_iFrames : expect.iLast;
		if (frame < expect.iFirst || frame > last)
			continue;
		if (expect.IsPerFrame())
			CheckDecisions(expect, &m_Expects[i], frame);
		else
			CheckEvents(expect, &m_Expects[i], frame);
	}
}

void CScenarioRunner::CheckDecisions(const ScenarioExpect& expect, ExpectState* state, int frame)
{
	// The first frame that breaks it is the one reported.
	if (state->bFailed)
		return;
	std::string at = "frame " + std::to_string(frame) + ": ";
	int viewer = expect.iViewer;
	if (!InGame(viewer) || !m_HasUpdate[viewer])
	{
		state->bFailed = true;
		state->strDetail = at + Name(viewer) + " got no update";
		return;
	}
	if (expect.eKind == ScenarioExpect::SENT || expect.eKind == ScenarioExpect::WITHHELD)
	{
		int target = expect.iTarget;
		if (!InGame(target))
		{
			state->bFailed = true;
			state->strDetail = at + Name(target) + " is not in the game";
			return;
		}
		bool sent = Decision(viewer, target) == DECISION_SENT;
		if (sent != (expect.eKind == ScenarioExpect::SENT))
		{
			state->bFailed = true;
			state->strDetail = at + Name(target) + (sent ? " was sent to " : " was withheld from ") + Name(viewer);
		}
		return;
	}
	bool wantSent = expect.eKind == ScenarioExpect::EVERYBODY;
	std::string wrong;
	for (int target = 1; target <= static_cast<int>(m_Scenario.Clients.size()); target++)
	{
		if (target == viewer || !InGame(target))
			continue;
		if (std::find(expect.Except.begin(), expect.Except.end(), target) != expect.Except.end())
			continue;
		if ((Decision(viewer, target) == DECISION_SENT) != wantSent)
			wrong += std::string(wrong.empty() ? "" : ", ") + Name(target);
	}
	if (!wrong.empty())
	{
		state->bFailed = true;
		state->strDetail = at + Name(viewer) + (wantSent ? " did not get " : " got ") + wrong;
	}
}

void CScenarioRunner::CheckEvents(const ScenarioExpect& expect, ExpectState* state, int frame)
{
	if (state->bMatched || state->bFailed)
		return;
	std::string found;
	bool matched = false;
	switch (expect.eKind)
	{
	case ScenarioExpect::KICK:
		for (const SimKick& kick : m_FrameKicks)
			if (kick.iSlot == expect.iViewer && Holds(kick.strReason, expect.strText))
			{
				found = kick.strName + " (" + kick.strReason + ")";
				matched = true;
				break;
			}
		break;
	case ScenarioExpect::CHAT:
		matched = AnyHolds(m_FrameChat, expect.strText, &found);
		break;
	case ScenarioExpect::CONSOLE:
		matched = AnyHolds(m_FrameConsole, expect.strText, &found);
		break;
	case ScenarioExpect::LOG:
		matched = AnyHolds(m_FrameLog, expect.strText, &found);
		break;
	default:
		break;
	}
	if (!matched)
		return;
	if (expect.bNever)
	{
		state->bFailed = true;
		state->strDetail = "frame " + std::to_string(frame) + ": " + found;
	}
	else
		state->bMatched = true;
}

void CScenarioRunner::Finish()
{
	for (size_t i = 0; i < m_Scenario.Expects.size(); i++)
	{
		const ScenarioExpect& expect = m_Scenario.Expects[i];
		const ExpectState& state = m_Expects[i];
		int last = expect.iLast == SCENARIO_END ? m_iFrames : expect.iLast;
		if (expect.iFirst > m_iFrames || last > m_iFrames)
		{
			m_Stats.iNotReached++;
			continue;
		}
		bool passed = expect.IsPerFrame() || expect.bNever ? !state.bFailed : state.bMatched;
		if (passed)
		{
			m_Stats.iPassed++;
			continue;
		}
		m_Stats.iFailed++;
		std::string detail = state.strDetail;
		if (detail.empty())
		{
			std::string range = expect.iFirst == last ? "frame " + std::to_string(last)
				: "frames " + std::to_string(expect.iFirst) + ".." + std::to_string(last);
			detail = "nothing of the kind in " + range;
		}
		m_Stats.Failures.push_back(m_Scenario.strFile + ":" + std::to_string(expect.iLine) + ": " + expect.strSource + ": " + detail);
	}
}
