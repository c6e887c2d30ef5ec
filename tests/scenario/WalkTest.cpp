// Walking along waypoints: the distance of every step is exact, corners
// included, and each mode ends or turns where it should.

#include "Walk.h"

#include <gtest/gtest.h>

namespace
{
ScenarioAction Walk(ScenarioWalkMode mode, std::initializer_list<ScenarioPoint> points)
{
	ScenarioAction action;
	action.eKind = ScenarioAction::WALK;
	action.iFrame = 0;
	action.iLine = 1;
	action.eMode = mode;
	action.flSpeed = 100.0f;
	action.Points = points;
	return action;
}
} // namespace

TEST(WalkTest, StepsCoverTheDistanceAroundCornersAndEndByMode)
{
	struct Case
	{
		const char* pszName;
		ScenarioWalkMode eMode;
		int iSteps;           // of 0.5 s at 100 units/s: 50 units each
		float vecEnd[3];
		bool bWalking;
	};
	// From the origin along (100,0), (100,100), (0,100): legs of 100 each.
	const Case cases[] = {
		{ "part of the first leg", WALK_ONCE, 1, { 50, 0, 0 }, true },
		{ "round a corner within a step", WALK_ONCE, 3, { 100, 50, 0 }, true },
		{ "once stands at the last point", WALK_ONCE, 9, { 0, 100, 0 }, false },
		{ "loop goes on to the first point", WALK_LOOP, 7, { 35.3553f, 64.6447f, 0 }, true },
		{ "bounce turns back at the last", WALK_BOUNCE, 7, { 50, 100, 0 }, true },
		{ "bounce turns again at the first", WALK_BOUNCE, 11, { 100, 50, 0 }, true },
	};
	for (const Case& c : cases)
	{
		CWalk walk;
		walk.Start(Walk(c.eMode, { { { 100, 0, 0 } }, { { 100, 100, 0 } }, { { 0, 100, 0 } } }));
		float pos[3] = { 0, 0, 0 };
		for (int i = 0; i < c.iSteps; i++)
			walk.Step(0.5f, pos);
		for (int k = 0; k < 3; k++)
			EXPECT_NEAR(pos[k], c.vecEnd[k], 1e-3f) << c.pszName << " axis " << k;
		EXPECT_EQ(walk.IsWalking(), c.bWalking) << c.pszName;
	}
}

TEST(WalkTest, PointsThatCoincideEndTheStepInsteadOfLooping)
{
	CWalk walk;
	walk.Start(Walk(WALK_LOOP, { { { 0, 0, 0 } }, { { 0, 0, 0 } } }));
	float pos[3] = { 0, 0, 0 };
	walk.Step(1.0f, pos);
	EXPECT_EQ(pos[0], 0.0f);
	EXPECT_TRUE(walk.IsWalking());
}
