#include "Walk.h"

#include <math.h>

CWalk::CWalk()
	: m_bWalking(false), m_eMode(WALK_ONCE), m_flSpeed(0.0f), m_iNext(0), m_iDirection(1)
{
}

void CWalk::Start(const ScenarioAction& walk)
{
	m_Points = walk.Points;
	m_eMode = walk.eMode;
	m_flSpeed = walk.flSpeed;
	m_iNext = 0;
	m_iDirection = 1;
	m_bWalking = !m_Points.empty() && m_flSpeed > 0.0f;
}

// The point after the one reached; false at the end of a walk done once.
void CWalk::Advance()
{
	int count = static_cast<int>(m_Points.size());
	switch (m_eMode)
	{
	case WALK_ONCE:
		if (m_iNext + 1 >= count)
			m_bWalking = false;
		else
			m_iNext++;
		break;
	case WALK_LOOP:
		m_iNext = (m_iNext + 1) % count;
		break;
	case WALK_BOUNCE:
		if (count < 2)
		{
			m_bWalking = false;
			break;
		}
		if (m_iNext + m_iDirection < 0 || m_iNext + m_iDirection >= count)
			m_iDirection = -m_iDirection;
		m_iNext += m_iDirection;
		break;
	}
}

void CWalk::Step(float seconds, float* position)
{
	float left = m_flSpeed * seconds;
	// Each pass reaches a point or ends the step; points that coincide
	// cost a pass each, so a whole round of them bounds the loop.
	int passes = 2 * static_cast<int>(m_Points.size()) + 2;
	while (m_bWalking && left > 0.0f && passes-- > 0)
	{
		const float* target = m_Points[m_iNext].vec;
		float delta[3];
		float distance = 0.0f;
		for (int k = 0; k < 3; k++)
		{
			delta[k] = target[k] - position[k];
			distance += delta[k] * delta[k];
		}
		distance = sqrtf(distance);
		if (distance <= left)
		{
			for (int k = 0; k < 3; k++)
				position[k] = target[k];
			left -= distance;
			Advance();
			continue;
		}
		for (int k = 0; k < 3; k++)
			position[k] += delta[k] * (left / distance);
		left = 0.0f;
	}
}
