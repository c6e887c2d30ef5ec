/*
 * Checks the line trace of CSimWorld against boxes placed by hand. The first test runs a table of
 * lines over one fixed set of three boxes and compares the box hit, the fraction and the end
 * point. The second moves and removes a single box between traces, so its steps depend on their
 * order.
 */
#include "SimWorld.h"

#include <gtest/gtest.h>

namespace
{

struct TraceCase
{
	const char* pszName;
	float vecStart[3];
	float vecEnd[3];
	bool bIgnoreMonsters;
	int iSkip;
	int iHit;
	float flFraction;
};

TEST(SimWorldTest, TraceFindsTheNearestBoxItMayHit)
{
	CSimWorld world;
	const float wallMins[3] = { -8, -100, 0 }, wallMaxs[3] = { 8, 100, 100 };
	const float crateMins[3] = { -58, -10, 0 }, crateMaxs[3] = { -42, 10, 20 };
	const float bodyMins[3] = { -80, -16, 0 }, bodyMaxs[3] = { -70, 16, 72 };
	// The table names boxes by these indices, so the order of adding matters.
	ASSERT_EQ(world.AddBox(wallMins, wallMaxs, "worldspawn"), 0);
	ASSERT_EQ(world.AddBox(crateMins, crateMaxs, "func_breakable"), 1);
	ASSERT_EQ(world.AddBox(bodyMins, bodyMaxs, "player", true), 2);

	// A fraction is the distance to the struck face over the line's length: from x = -30 to the
	// wall's face at -8 is 22 of 60 units.
	const TraceCase cases[] = {
		{ "through the wall", { -30, 0, 50 }, { 30, 0, 50 }, false, SIM_NO_BOX, 0, 22.0f / 60 },
		{ "over the wall", { -30, 0, 150 }, { 30, 0, 150 }, false, SIM_NO_BOX, SIM_NO_BOX, 1.0f },
		{ "the crate comes before the wall", { -100, 0, 10 }, { 100, 0, 10 }, true, SIM_NO_BOX, 1, 42.0f / 200 },
		{ "a body is hit", { -100, 0, 10 }, { 100, 0, 10 }, false, SIM_NO_BOX, 2, 20.0f / 200 },
		{ "skipping the crate reaches the wall", { -50, 0, 10 }, { 100, 0, 10 }, true, 1, 0, 42.0f / 150 },
		{ "a line that stops short", { -30, 0, 50 }, { -20, 0, 50 }, false, SIM_NO_BOX, SIM_NO_BOX, 1.0f },
		{ "a start inside a box", { 0, 0, 50 }, { 30, 0, 50 }, false, SIM_NO_BOX, 0, 0.0f },
	};
	for (const TraceCase& c : cases)
	{
		SimTrace tr;
		world.TraceLine(c.vecStart, c.vecEnd, c.bIgnoreMonsters, c.iSkip, &tr);
		EXPECT_EQ(tr.iHit, c.iHit) << c.pszName;
		EXPECT_NEAR(tr.flFraction, c.flFraction, 1e-5) << c.pszName;
		for (int k = 0; k < 3; k++)
			EXPECT_NEAR(tr.vecEndPos[k], c.vecStart[k] + (c.vecEnd[k] - c.vecStart[k]) * c.flFraction, 1e-3) << c.pszName;
	}
}

TEST(SimWorldTest, MovedAndRemovedBoxes)
{
	CSimWorld world;
	const float mins[3] = { 0, 0, 0 }, maxs[3] = { 10, 10, 10 };
	int box = world.AddBox(maxs, mins, "worldspawn"); // corners in any order
	const float start[3] = { 5, 5, -10 }, end[3] = { 5, 5, 20 };
	SimTrace tr;
	world.TraceLine(start, end, false, SIM_NO_BOX, &tr);
	EXPECT_EQ(tr.iHit, box);
	const float far[3] = { 100, 100, 0 }, far2[3] = { 110, 110, 10 };
	world.SetBox(box, far, far2);
	world.TraceLine(start, end, false, SIM_NO_BOX, &tr);
	EXPECT_EQ(tr.iHit, SIM_NO_BOX);
	// Back on the line first, so that the next miss can come only from the removal.
	world.SetBox(box, mins, maxs);
	world.RemoveBox(box);
	world.TraceLine(start, end, false, SIM_NO_BOX, &tr);
	EXPECT_EQ(tr.iHit, SIM_NO_BOX);
	EXPECT_EQ(world.m_llTraces, 3);
}

} // namespace
