#ifndef VRL_HIDINGAUDIT_H
#define VRL_HIDINGAUDIT_H

// Measures how well players are hidden over a match. For each enemy pair in
// each client update the runner reports whether the target was sent; the
// audit decides by dense sampling whether the viewer could truly see any
// part of the target, and counts leaks (sent although hidden), false hides
// (withheld although visible) and pop-in (runs of consecutive frames in
// which a visible target was withheld).
//
// Truth: lines from the eye to a grid of points over the target's box
// volume (faces, edges and corners included), traced with monster boxes
// ignored; a line is clear when it hits no box. Every box that is not a
// monster is opaque here, although the library's own test looks through
// entities other than "worldspawn" and "func_door_rotating": players behind
// crates therefore show up as leaks. That is measured, not corrected.

#include <stdio.h>

class CSimWorld;

enum
{
	HIDING_DEFAULT_CLIENTS = 64,
	HIDING_MAX_CLIENTS = 256,
	HIDING_DEFAULT_GRID = 5,     // points per axis: 5x5x5 = 125 lines per pair at most
	HIDING_MAX_GRID = 16,
	HIDING_POPIN_BUCKETS = 5,    // run lengths 1, 2, 3-5, 6-10, more than 10 frames
	HIDING_EXAMPLES = 8,         // first leaks and false hides kept for the printout
};

struct HidingEvent
{
	int iFrame;
	int iViewer;
	int iTarget;
};

struct HidingAuditCounts
{
	long long llObserved;        // pair observations accepted (one pair in one client update)
	long long llRejected;        // observations with a slot outside 1..maxClients or null vectors, ignored
	long long llVisible;         // truly visible: some sample line clear
	long long llHidden;          // truly hidden: no sample line clear
	long long llSentVisible;     // correct sends
	long long llWithheldHidden;  // correct hides
	long long llLeaks;           // sent while truly hidden
	long long llFalseHides;      // withheld while truly visible
	double flLeakRate;           // llLeaks / llHidden, 0 when nothing was hidden
	double flFalseHideRate;      // llFalseHides / llVisible, 0 when nothing was visible
	long long llSampleLines;     // lines traced to decide the truth

	// Pop-in, per (viewer, target): a run is a stretch of observations in
	// consecutive frames that are all false hides. Runs still open count too.
	long long llPopInRuns;
	long long llPopInFrames;     // frames in all runs together
	long long llPopInHistogram[HIDING_POPIN_BUCKETS];
	int iLongestPopIn;           // frames; 0 when there was no run
	int iLongestViewer;
	int iLongestTarget;
	int iLongestStartFrame;

	HidingEvent FirstLeaks[HIDING_EXAMPLES];
	int iFirstLeaks;
	HidingEvent FirstFalseHides[HIDING_EXAMPLES];
	int iFirstFalseHides;
};

class CHidingAudit
{
public:
	// world must outlive the audit; it is read, never changed. Slots are
	// 1..maxClients (clamped to 1..HIDING_MAX_CLIENTS); grid is the
	// number of sample points per axis (clamped to 1..HIDING_MAX_GRID; 1 is
	// the box centre only).
	CHidingAudit(const CSimWorld& world, int maxClients = HIDING_DEFAULT_CLIENTS, int grid = HIDING_DEFAULT_GRID);
	~CHidingAudit();
	CHidingAudit(const CHidingAudit&) = delete;
	CHidingAudit& operator=(const CHidingAudit&) = delete;

	// One enemy pair in one client update, for pairs the wall test decides.
	// eye is the viewer's actual eye and the box the target's actual absolute
	// box: what the viewer could see now, not a prediction. Leave out pairs
	// withheld for other reasons (flashed or bot viewer), or they count as
	// false hides. frame is the server frame; a pair whose
	// previous observation was not in frame - 1 (or frame) starts a new run.
	// Returns the truth (visible), false also for a rejected observation.
	bool Observe(int frame, int viewer, int target, const float* eye,
		const float* targetAbsMins, const float* targetAbsMaxs, bool sent);

	// The truth for one pair; only the line count is recorded. With clearLines
	// non-null every sample line is traced and the clear ones are counted;
	// otherwise tracing stops at the first clear line.
	bool Sample(const float* eye, const float* absMins, const float* absMaxs, int* clearLines = nullptr) const;

	HidingAuditCounts GetCounts() const;
	void Print(FILE* out) const;
	void Reset();

	int GetGrid() const { return m_iGrid; }
	int GetMaxClients() const { return m_iMaxClients; }
	bool IsValid() const { return m_pPairs != nullptr; }

private:
	struct PairState
	{
		int iLastFrame;
		int iRunStart;   // first frame of the open run
		int iRunLength;  // 0: no run open
		bool bSeen;
	};

	PairState* Pair(int viewer, int target) { return &m_pPairs[viewer * (m_iMaxClients + 1) + target]; }
	void CloseRun(int viewer, int target, PairState* pair);
	void CountRun(int length, int viewer, int target, int start, HidingAuditCounts* counts) const;

	const CSimWorld& m_World;
	int m_iMaxClients;
	int m_iGrid;
	PairState* m_pPairs;          // (maxClients + 1) squared, indexed [viewer][target]
	mutable long long m_llSampleLines;
	HidingAuditCounts m_Counts;   // closed runs only; open runs are added by GetCounts
};

#endif
