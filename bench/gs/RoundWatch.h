#ifndef VRL_ROUNDWATCH_H
#define VRL_ROUNDWATCH_H

// Times the library's pfnAddToFullPack calls and the engine traces made
// inside them, through the simulator's watch. Every figure is a sum since
// the last Clear; the clock's own cost is measured by Calibrate.

#include "SimWatch.h"

struct RoundTotals
{
	long long llCallNs;      // inside pfnAddToFullPack, as recorded
	long long llTraceNs;     // inside pfnTraceLine during those calls, as recorded
	long long llCalls;
	long long llTraces;
	long long llPlayerCalls; // calls for another player's entity
	long long llWithheld;    // of those, answered 0
};

// What the watch adds to what it records: see Calibrate.
struct WatchBias
{
	double flCallNs;         // recorded for an empty call
	double flTraceInsideNs;  // recorded for an empty trace
	double flTraceTotalNs;   // a trace's two hooks, as seen by the call around it
};

class CRoundWatch : public ISimWatch
{
public:
	void Clear();
	const RoundTotals& Totals() const { return m_Totals; }

	void OnEnterGame() override;
	void OnLeaveGame() override;
	void OnEnterTrace() override;
	void OnLeaveTrace() override;
	void OnPacked(int iEnt, int iHost, int iResult) override;

	// Runs the hooks with nothing inside, as the simulator runs them, many
	// times; leaves the totals cleared.
	static WatchBias Calibrate(CRoundWatch* watch, int count);

private:
	RoundTotals m_Totals = {};
	int m_iDepth = 0;
	long long m_llEnter = 0;
	long long m_llLastCallNs = 0;
	long long m_llTraceEnter = 0;
	long long m_llCallTraceNs = 0; // traces of the running outermost call
	long long m_llCallTraces = 0;
	long long m_llLastTraceNs = 0;
	long long m_llLastTraces = 0;
};

#endif
