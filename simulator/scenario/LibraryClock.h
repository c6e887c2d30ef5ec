#ifndef VRL_LIBRARYCLOCK_H
#define VRL_LIBRARYCLOCK_H

// Wall-clock time (monotonic) spent inside the library and inside the
// traces it makes, and the traces made during the current call.

#include <chrono>

class CLibraryClock
{
public:
	CLibraryClock();

	// Calls may nest; only the outermost one is timed.
	void EnterGame();
	void LeaveGame();
	void EnterTrace();
	void LeaveTrace();

	double GameSeconds() const { return m_dGameSeconds; }
	double TraceSeconds() const { return m_dTraceSeconds; }
	long long Traces() const { return m_llTraces; }
	long long GameCalls() const { return m_llGameCalls; }

	// What one reading of the clock costs, measured once. Each timed call
	// and each trace carries about one reading into the figures above.
	static double ReadingSeconds();
	// Traces since the outermost call began (the last one, once it ended).
	int TracesInCall() const { return static_cast<int>(m_llTraces - m_llTracesAtEnter); }

private:
	typedef std::chrono::steady_clock Clock;

	int m_iDepth;
	int m_iTraceDepth;
	Clock::time_point m_GameStart;
	Clock::time_point m_TraceStart;
	double m_dGameSeconds;
	double m_dTraceSeconds;
	long long m_llTraces;
	long long m_llTracesAtEnter;
	long long m_llGameCalls;
};

#endif
