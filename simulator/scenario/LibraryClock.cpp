#include "LibraryClock.h"

CLibraryClock::CLibraryClock()
	: m_iDepth(0), m_iTraceDepth(0), m_dGameSeconds(0.0), m_dTraceSeconds(0.0), m_llTraces(0), m_llTracesAtEnter(0)
{
}

void CLibraryClock::EnterGame()
{
	if (m_iDepth++ == 0)
	{
		m_llTracesAtEnter = m_llTraces;
		m_GameStart = Clock::now();
	}
}

void CLibraryClock::LeaveGame()
{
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
