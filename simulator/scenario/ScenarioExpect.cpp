// Checking the expectations, frame by frame.

#include "ScenarioRunner.h"

#include <algorithm>

namespace
{
bool Holds(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

void AddHolding(const std::vector<std::string>& lines, const std::string& part, std::vector<std::string>* hits)
{
	// Appends without clearing, and the lines go in as they came, so hits[0] is the earliest match
	// of the frame.
	for (const std::string& line : lines)
		if (Holds(line, part))
			hits->push_back(line);
}
} // namespace

// Call once for each frame, before Finish() gives the verdicts. m_Expects runs parallel to
// m_Scenario.Expects: entry i carries the state of expectation i from one frame to the next.
void CScenarioRunner::CheckFrame(int frame)
{
	for (size_t i = 0; i < m_Scenario.Expects.size(); i++)
	{
		const ScenarioExpect& expect = m_Scenario.Expects[i];
		int last = expect.iLast == SCENARIO_END ? m_iFrames : expect.iLast;
		if (frame < expect.iFirst || frame > last)
			continue;
		// VALUE has to be picked out first: it reads a server variable and has no viewer, which
		// CheckDecisions() requires.
		if (expect.eKind == ScenarioExpect::VALUE)
			CheckValue(expect, &m_Expects[i], frame);
		else if (expect.IsPerFrame())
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
	// A viewer without an update breaks even WITHHELD and NOBODY; otherwise a frame with no
	// decisions at all would pass as one that hid everybody.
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
		// Both kinds share one comparison. For WITHHELD the right side is false, so a target that
		// was sent gives true != false and fails with "was sent to".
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
		// Excepted clients are not checked either way: "nobody A except B" accepts B both sent and
		// withheld.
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

void CScenarioRunner::CheckValue(const ScenarioExpect& expect, ExpectState* state, int frame)
{
	if (state->bFailed)
		return;
	const char* value = m_pServer->GetCvar(expect.strName.c_str());
	// The comparison is of text, not of numbers, so "1" does not match "1.0". A missing variable
	// never holds, and thus satisfies a "no" expectation.
	bool holds = value && expect.strText == value;
	if (holds == !expect.bNever)
		return;
	state->bFailed = true;
	state->strDetail = "frame " + std::to_string(frame) + ": " + expect.strName
		+ (value ? " is \"" + std::string(value) + "\"" : " does not exist");
}

void CScenarioRunner::CheckEvents(const ScenarioExpect& expect, ExpectState* state, int frame)
{
	bool counted = expect.iCount >= 0;
	// A counted expectation must go on after its first match, since later events still change the
	// total.
	if (state->bFailed || (state->bMatched && !counted))
		return;
	std::vector<std::string> hits;
	switch (expect.eKind)
	{
	case ScenarioExpect::KICK:
		for (const MatchKick& kick : m_FrameRecords.Kicks)
			if (kick.iSlot == expect.iViewer && Holds(kick.strReason, expect.strText))
				hits.push_back(kick.strName + " (" + kick.strReason + ")");
		break;
	case ScenarioExpect::CHAT:
		AddHolding(m_FrameRecords.Chat, expect.strText, &hits);
		break;
	case ScenarioExpect::CONSOLE:
		AddHolding(m_FrameConsole, expect.strText, &hits);
		break;
	case ScenarioExpect::LOG:
		AddHolding(m_FrameRecords.Log, expect.strText, &hits);
		break;
	case ScenarioExpect::CLIENT:
		for (const MatchClientLine& line : m_FrameClient)
			if (line.iSlot == expect.iViewer && Holds(line.strText, expect.strText))
				hits.push_back(line.strText);
		break;
	// A query has to name the variable exactly, unlike the other kinds, where containing the text
	// is enough.
	case ScenarioExpect::QUERY:
		for (const MatchClientLine& query : m_FrameRecords.Queries)
			if (query.iSlot == expect.iViewer && query.strText == expect.strText)
				hits.push_back("a query for " + query.strText);
		break;
	default:
		break;
	}
	if (hits.empty())
		return;
	std::string at = "frame " + std::to_string(frame) + ": ";
	if (counted)
	{
		// The first event beyond the count is the one reported.
		int before = state->iCount;
		state->iCount += static_cast<int>(hits.size());
		state->bMatched = true;
		// True only in the frame where the total crosses the count. With a count of 2, one event
		// before and three hits now, the total becomes 4 and hits[2 - 1] is the third event. The
		// two conditions also keep the index inside hits.
		if (before <= expect.iCount && state->iCount > expect.iCount)
			state->strDetail = at + hits[expect.iCount - before];
		return;
	}
	if (expect.bNever)
	{
		state->bFailed = true;
		state->strDetail = at + hits[0];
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
		// A range that ends after m_iFrames is counted as not reached, neither passed nor failed,
		// even if a frame in it already broke the expectation.
		if (expect.iFirst > m_iFrames || last > m_iFrames)
		{
			m_Stats.iNotReached++;
			continue;
		}
		// A count is compared first and must be exact, so 0 demands silence. Per-frame and "no"
		// expectations pass unless something broke them; the rest need at least one match.
		bool passed = expect.iCount >= 0 ? state.iCount == expect.iCount
			: expect.IsPerFrame() || expect.bNever ? !state.bFailed : state.bMatched;
		if (passed)
		{
			m_Stats.iPassed++;
			continue;
		}
		m_Stats.iFailed++;
		std::string range = expect.iFirst == last ? "frame " + std::to_string(last)
			: "frames " + std::to_string(expect.iFirst) + ".." + std::to_string(last);
		std::string detail = state.strDetail;
		// A count can also fail by too few events; then no detail was stored and only the total
		// and the range are shown.
		if (expect.iCount >= 0)
			detail = std::to_string(state.iCount) + (state.iCount == 1 ? " time" : " times") + " in " + range
				+ (detail.empty() ? "" : ", the first beyond the count at " + detail);
		else if (detail.empty())
			detail = "nothing of the kind in " + range;
		m_Stats.Failures.push_back(m_Scenario.strFile + ":" + std::to_string(expect.iLine) + ": " + expect.strSource + ": " + detail);
	}
}
