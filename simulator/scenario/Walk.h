#ifndef VRL_WALK_H
#define VRL_WALK_H

// A player walking along waypoints at a constant speed, one frame at a time.

#include "Scenario.h"

#include <vector>

class CWalk
{
public:
	CWalk();

	// Starts from where the player stands now, towards the first point.
	void Start(const ScenarioAction& walk);
	void Stop() { m_bWalking = false; }
	bool IsWalking() const { return m_bWalking; }

	// Moves position on by speed * seconds along the path; corners are
	// taken within the step, so the distance covered is exact.
	void Step(float seconds, float* position);

private:
	void Advance();

	bool m_bWalking;
	ScenarioWalkMode m_eMode;
	float m_flSpeed;
	std::vector<ScenarioPoint> m_Points;
	int m_iNext;     // the point walked towards
	int m_iDirection; // +1, or -1 on the way back of a bounce
};

#endif
