/*
 * Compares what was sent to each viewer with what traced lines say the viewer could see, and
 * tallies the differences. Observe lets Sample find the truth, files the pair under one of four
 * outcomes and then updates the pair's run of false hides in m_pPairs. A finished run goes through
 * CloseRun into m_Counts, while GetCounts adds the open ones to a copy, which Print formats. Runs
 * are recognised by comparing with the pair's previous frame, so the observations of a pair have
 * to arrive in frame order.
 */
#include "HidingAudit.h"

#include "SimWorld.h"

#include <stdlib.h>
#include <string.h>

static int Clamp(int value, int low, int high)
{
	return value < low ? low : (value > high ? high : value);
}

CHidingAudit::CHidingAudit(const CSimWorld& world, int maxClients, int grid)
	: m_World(world)
	, m_iMaxClients(Clamp(maxClients, 1, HIDING_MAX_CLIENTS))
	, m_iGrid(Clamp(grid, 1, HIDING_MAX_GRID))
	, m_pPairs(nullptr)
	, m_llSampleLines(0)
{
	// One more than the slots, so that slots counted from 1 index the table directly: 64 clients
	// give 65 x 65 = 4225 records. If the allocation fails, IsValid is false and Observe rejects
	// everything.
	size_t side = (size_t)m_iMaxClients + 1;
	m_pPairs = (PairState*)calloc(side * side, sizeof(PairState));
	Reset();
}

CHidingAudit::~CHidingAudit()
{
	free(m_pPairs);
}

// Open runs are dropped without being counted, and the forgotten frames mean that the next
// observation of a pair continues nothing.
void CHidingAudit::Reset()
{
	memset(&m_Counts, 0, sizeof(m_Counts));
	m_llSampleLines = 0;
	if (m_pPairs)
	{
		size_t side = (size_t)m_iMaxClients + 1;
		memset(m_pPairs, 0, side * side * sizeof(PairState));
	}
}

bool CHidingAudit::Sample(const float* eye, const float* absMins, const float* absMaxs, int* clearLines) const
{
	if (clearLines)
		*clearLines = 0;
	if (!eye || !absMins || !absMaxs)
		return false;
	bool visible = false;
	// With 5 points there are 4 steps, so an axis from -16 to 16 is sampled at -16, -8, 0, 8 and
	// 16.
	int steps = m_iGrid - 1;
	for (int i = 0; i < m_iGrid; i++)
	{
		for (int j = 0; j < m_iGrid; j++)
		{
			for (int k = 0; k < m_iGrid; k++)
			{
				int index[3] = { i, j, k };
				float point[3];
				for (int a = 0; a < 3; a++)
				{
					// Sorted per axis, so a box with swapped corners gives the same points.
					float lo = absMins[a] < absMaxs[a] ? absMins[a] : absMaxs[a];
					float hi = absMins[a] < absMaxs[a] ? absMaxs[a] : absMins[a];
					// One point per axis means the centre; otherwise both faces are included.
					point[a] = steps ? lo + (hi - lo) * (float)index[a] / (float)steps : (lo + hi) * 0.5f;
				}
				SimTrace tr;
				m_World.TraceLine(eye, point, true, SIM_NO_BOX, &tr);
				// Counted in a const method, hence the mutable member; calls to Sample from
				// outside Observe count as well.
				m_llSampleLines++;
				if (tr.iHit != SIM_NO_BOX)
					continue;
				visible = true;
				if (!clearLines)
					return true;
				(*clearLines)++;
			}
		}
	}
	return visible;
}

static void AddExample(HidingEvent* list, int* count, int frame, int viewer, int target)
{
	// Only the first HIDING_EXAMPLES events are kept; the totals in m_Counts go on counting.
	if (*count >= HIDING_EXAMPLES)
		return;
	list[*count].iFrame = frame;
	list[*count].iViewer = viewer;
	list[*count].iTarget = target;
	(*count)++;
}

bool CHidingAudit::Observe(int frame, int viewer, int target, const float* eye,
	const float* targetAbsMins, const float* targetAbsMaxs, bool sent)
{
	// Tested before anything else, since the slots index m_pPairs. A rejected call leaves the
	// pair's run as it was.
	if (!m_pPairs || viewer < 1 || viewer > m_iMaxClients || target < 1 || target > m_iMaxClients
		|| !eye || !targetAbsMins || !targetAbsMaxs)
	{
		m_Counts.llRejected++;
		return false;
	}
	bool visible = Sample(eye, targetAbsMins, targetAbsMaxs);
	m_Counts.llObserved++;
	if (visible)
	{
		m_Counts.llVisible++;
		if (sent)
			m_Counts.llSentVisible++;
		else
		{
			m_Counts.llFalseHides++;
			AddExample(m_Counts.FirstFalseHides, &m_Counts.iFirstFalseHides, frame, viewer, target);
		}
	}
	else
	{
		m_Counts.llHidden++;
		if (sent)
		{
			m_Counts.llLeaks++;
			AddExample(m_Counts.FirstLeaks, &m_Counts.iFirstLeaks, frame, viewer, target);
		}
		else
			m_Counts.llWithheldHidden++;
	}

	PairState* pair = Pair(viewer, target);
	bool falseHide = visible && !sent;
	// The same frame may come again, as with two updates in one frame; a gap breaks the run.
	bool continues = pair->bSeen && (frame == pair->iLastFrame || frame == pair->iLastFrame + 1);
	// Closed before the block below may open a new run. False hides in frames 10, 11, 11 and 13
	// give a run of 2, closed at 13, and a new one starting there.
	if (pair->iRunLength && (!falseHide || !continues))
		CloseRun(viewer, target, pair);
	if (falseHide)
	{
		if (!pair->iRunLength)
		{
			pair->iRunStart = frame;
			pair->iRunLength = 1;
		}
		else if (frame != pair->iLastFrame)
			pair->iRunLength++;
	}
	// Also noted when the pair was sent or hidden, so that the next frame is compared with the
	// latest observation.
	pair->bSeen = true;
	pair->iLastFrame = frame;
	return visible;
}

// The target counts are a parameter so that GetCounts can add open runs to its copy and leave
// m_Counts alone.
void CHidingAudit::CountRun(int length, int viewer, int target, int start, HidingAuditCounts* counts) const
{
	counts->llPopInRuns++;
	counts->llPopInFrames += length;
	// A run of 4 frames goes to bucket 2, which holds 3 to 5.
	int bucket = length <= 1 ? 0 : length == 2 ? 1 : length <= 5 ? 2 : length <= 10 ? 3 : 4;
	counts->llPopInHistogram[bucket]++;
	// On a tie the run counted first stays the longest.
	if (length > counts->iLongestPopIn)
	{
		counts->iLongestPopIn = length;
		counts->iLongestViewer = viewer;
		counts->iLongestTarget = target;
		counts->iLongestStartFrame = start;
	}
}

void CHidingAudit::CloseRun(int viewer, int target, PairState* pair)
{
	CountRun(pair->iRunLength, viewer, target, pair->iRunStart, &m_Counts);
	pair->iRunLength = 0;
}

HidingAuditCounts CHidingAudit::GetCounts() const
{
	// Open runs are added to this copy only, so calling again does not count them twice.
	HidingAuditCounts counts = m_Counts;
	counts.llSampleLines = m_llSampleLines;
	counts.flLeakRate = counts.llHidden ? (double)counts.llLeaks / (double)counts.llHidden : 0.0;
	counts.flFalseHideRate = counts.llVisible ? (double)counts.llFalseHides / (double)counts.llVisible : 0.0;
	if (m_pPairs)
	{
		for (int v = 1; v <= m_iMaxClients; v++)
		{
			for (int t = 1; t <= m_iMaxClients; t++)
			{
				const PairState* pair = &m_pPairs[v * (m_iMaxClients + 1) + t];
				if (pair->iRunLength)
					CountRun(pair->iRunLength, v, t, pair->iRunStart, &counts);
			}
		}
	}
	return counts;
}

static double Percent(long long part, long long whole)
{
	return whole ? 100.0 * (double)part / (double)whole : 0.0;
}

// total may be larger than count, as only the first events were stored.
static void PrintExamples(FILE* out, const char* what, const HidingEvent* list, int count, long long total)
{
	if (!count)
		return;
	fprintf(out, "  %s (first %d of %lld):", what, count, total);
	for (int i = 0; i < count; i++)
		fprintf(out, "%s frame %d %d->%d", i ? "," : "", list[i].iFrame, list[i].iViewer, list[i].iTarget);
	fprintf(out, "\n");
}

void CHidingAudit::Print(FILE* out) const
{
	if (!out)
		return;
	HidingAuditCounts c = GetCounts();
	fprintf(out, "Hiding audit: %lld pairs observed, %d sample points per target (%dx%dx%d), %lld lines traced\n",
		c.llObserved, m_iGrid * m_iGrid * m_iGrid, m_iGrid, m_iGrid, m_iGrid, c.llSampleLines);
	if (c.llRejected)
		fprintf(out, "  rejected observations: %lld\n", c.llRejected);
	fprintf(out, "  truly visible: %lld (%.1f%%), truly hidden: %lld (%.1f%%)\n",
		c.llVisible, Percent(c.llVisible, c.llObserved), c.llHidden, Percent(c.llHidden, c.llObserved));
	// The rates are fractions, so they are scaled to percent here.
	fprintf(out, "  leaks: %lld of %lld hidden pairs sent (%.2f%%)\n", c.llLeaks, c.llHidden, 100.0 * c.flLeakRate);
	fprintf(out, "  false hides: %lld of %lld visible pairs withheld (%.2f%%)\n",
		c.llFalseHides, c.llVisible, 100.0 * c.flFalseHideRate);
	if (c.llPopInRuns)
		fprintf(out, "  pop-in: %lld runs, %lld frames, longest %d frames (viewer %d, target %d, from frame %d)\n",
			c.llPopInRuns, c.llPopInFrames, c.iLongestPopIn, c.iLongestViewer, c.iLongestTarget, c.iLongestStartFrame);
	else
		fprintf(out, "  pop-in: none\n");
	fprintf(out, "  pop-in runs by length: 1: %lld, 2: %lld, 3-5: %lld, 6-10: %lld, >10: %lld\n",
		c.llPopInHistogram[0], c.llPopInHistogram[1], c.llPopInHistogram[2], c.llPopInHistogram[3], c.llPopInHistogram[4]);
	PrintExamples(out, "leaks", c.FirstLeaks, c.iFirstLeaks, c.llLeaks);
	PrintExamples(out, "false hides", c.FirstFalseHides, c.iFirstFalseHides, c.llFalseHides);
}
