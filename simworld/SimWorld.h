#ifndef VRL_SIMWORLD_H
#define VRL_SIMWORLD_H

// A small in-memory world of axis-aligned boxes with class names, which the
// test binding and the engine simulators trace lines against.

enum
{
	SIM_MAX_BOXES = 1024,
	SIM_CLASS_SIZE = 32,
	SIM_NO_BOX = -1,
};

struct SimBox
{
	float vecMins[3];
	float vecMaxs[3];
	char szClass[SIM_CLASS_SIZE];
	bool bMonster;   // a player or monster body: skipped by traces that ignore monsters
	bool bActive;    // removed boxes stay in place, inactive
	void* pOwner;    // whatever the user attaches (an edict, a player)
};

struct SimTrace
{
	float flFraction;    // 1 when nothing was hit
	float vecEndPos[3];
	int iHit;            // box index, SIM_NO_BOX when nothing was hit
	bool bStartSolid;    // the start lies inside the box hit
};

class CSimWorld
{
public:
	CSimWorld();

	void Clear();
	// Returns the new box's index, or SIM_NO_BOX when the world is full.
	int AddBox(const float* mins, const float* maxs, const char* className, bool monster = false, void* owner = 0);
	void SetBox(int index, const float* mins, const float* maxs);
	void RemoveBox(int index);
	SimBox* GetBox(int index);
	const SimBox* GetBox(int index) const;
	int GetCount() const { return m_iCount; }
	int FindByOwner(const void* owner) const;

	// Traces start->end against every active box except skip; with
	// ignoreMonsters monster boxes are passed through. The nearest hit wins.
	void TraceLine(const float* start, const float* end, bool ignoreMonsters, int skip, SimTrace* out) const;

	// Counts lines traced since the last reset.
	mutable long long m_llTraces;

private:
	SimBox m_Boxes[SIM_MAX_BOXES];
	int m_iCount;
};

// Fraction along start->end at which the segment enters the box, or -1 when
// it misses; 0 when the start lies inside.
float SimSegmentEntersBox(const float* start, const float* end, const float* mins, const float* maxs);

#endif
