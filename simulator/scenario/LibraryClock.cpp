/*
 * Sums the time between matching enter and leave calls, with separate depth counters for game
 * calls and traces, so nested calls are not timed twice.
 */
#include "LibraryClock.h"

CLibraryClock::CLibraryClock()
	: m_iDepth(0), m_iTraceDepth(0), m_dGameSeconds(0.0), m_dTraceSeconds(0.0), m_llTraces(0), m_llTracesAtEnter(0), m_llGameCalls(0)
{
}

void CLibraryClock::EnterGame()
{
	if (m_iDepth++ == 0)
	{
		m_llGameCalls++;
		m_llTracesAtEnter = m_llTraces;
		m_GameStart = Clock::now();
	}
}

void CLibraryClock::LeaveGame()
{
	// An unmatched leave is dropped; a negative depth would keep the next enter from starting the
	// timer.
	if (m_iDepth <= 0)
		return;
	if (--m_iDepth == 0)
		m_dGameSeconds += std::chrono::duration<double>(Clock::now() - m_GameStart).count();
}

void CLibraryClock::EnterTrace()
{
	m_llTraces++;
	if (m_iTraceDepth++ == 0)
		m_TraceStart = Clock::now();
}

void CLibraryClock::LeaveTrace()
{
	if (m_iTraceDepth <= 0)
		return;
	if (--m_iTraceDepth == 0)
		m_dTraceSeconds += std::chrono::duration<double>(Clock::now() - m_TraceStart).count();
}

double CLibraryClock::ReadingSeconds()
{
	static double s_dSeconds = -1.0;
	// The negative start value marks the cost as unmeasured. The 20000 readings after the first
	// span 20000 gaps, hence the divisor.
	if (s_dSeconds < 0.0)
	{
		const int readings = 20000;
		Clock::time_point first = Clock::now();
		Clock::time_point last = first;
		for (int i = 0; i < readings; i++)
			last = Clock::now();
		s_dSeconds = std::chrono::duration<double>(last - first).count() / readings;
	}
	return s_dSeconds;
}
