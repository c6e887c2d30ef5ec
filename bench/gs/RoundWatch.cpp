/*
 * Clock readings are taken around a call and the traces in it; leaving the outermost call freezes
 * its figures, and OnPacked then adds them to the totals. Hooks must therefore come as enter,
 * traces, leave, packed. Calibrate drives the same hooks with nothing inside to learn their own
 * cost.
 */
#include "RoundWatch.h"

#include "BenchMatch.h"

void CRoundWatch::Clear()
{
	m_Totals = RoundTotals();
}

void CRoundWatch::OnEnterGame()
{
	// Nested entries only raise the depth, so the start time and trace sums stay those of the
	// outermost call.
	if (m_iDepth++ == 0)
	{
		m_llCallTraceNs = 0;
		m_llCallTraces = 0;
		m_llEnter = BenchNow();
	}
}

void CRoundWatch::OnLeaveGame()
{
	if (--m_iDepth == 0)
	{
		m_llLastCallNs = BenchNow() - m_llEnter;
		m_llLastTraceNs = m_llCallTraceNs;
		m_llLastTraces = m_llCallTraces;
	}
}

void CRoundWatch::OnEnterTrace()
{
	m_llTraceEnter = BenchNow();
}

void CRoundWatch::OnLeaveTrace()
{
	m_llCallTraceNs += BenchNow() - m_llTraceEnter;
	m_llCallTraces++;
}

// Follows the OnLeaveGame of the pfnAddToFullPack call it reports.
void CRoundWatch::OnPacked(int iEnt, int iHost, int iResult)
{
	m_Totals.llCallNs += m_llLastCallNs;
	m_Totals.llTraceNs += m_llLastTraceNs;
	m_Totals.llTraces += m_llLastTraces;
	m_Totals.llCalls++;
	if (iEnt != iHost && iEnt >= 1 && iEnt <= BENCH_MAX_CLIENTS)
	{
		m_Totals.llPlayerCalls++;
		if (!iResult)
			m_Totals.llWithheld++;
	}
}

WatchBias CRoundWatch::Calibrate(CRoundWatch* watch, int count)
{
	// Through the interface, as the simulator calls.
	ISimWatch* hooks = watch;
	const int kTraces = 17;
	WatchBias bias;

	watch->Clear();
	for (int i = 0; i < count; i++)
	{
		hooks->OnEnterGame();
		hooks->OnLeaveGame();
		hooks->OnPacked(0, 0, 1);
	}
	bias.flCallNs = (double)watch->m_Totals.llCallNs / count;

	watch->Clear();
	for (int i = 0; i < count; i++)
	{
		hooks->OnEnterGame();
		for (int t = 0; t < kTraces; t++)
		{
			hooks->OnEnterTrace();
			hooks->OnLeaveTrace();
		}
		hooks->OnLeaveGame();
		hooks->OnPacked(0, 0, 1);
	}
	double calls = (double)watch->m_Totals.llCallNs / count;
	bias.flTraceInsideNs = (double)watch->m_Totals.llTraceNs / ((double)count * kTraces);
	// If an empty call records 40 ns and one with 17 traces 890, each trace adds (890 - 40) / 17 =
	// 50.
	bias.flTraceTotalNs = (calls - bias.flCallNs) / kTraces;
	watch->Clear();
	return bias;
}
