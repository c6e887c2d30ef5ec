#include "HidingAudit.h"

#include "SimWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Box
{
	float mins[3];
	float maxs[3];
	const char* cls;
	bool monster;
};

// The viewer's eye at the origin looks along +x at a standing player box.
const float EYE[3] = { 0, 0, 0 };
const float TARGET_MINS[3] = { 200, -16, -36 };
const float TARGET_MAXS[3] = { 232, 16, 36 };

// A wall at x = 100 with a narrow gap at mid height, open only for y > 4:
// the centre, the origin and all eight corners are behind it, but the middle
// of the target's +y side shows through.
const Box SLIT[] = {
	{ { 98, -200, 4 }, { 102, 200, 200 }, "worldspawn", false },
	{ { 98, -200, -200 }, { 102, 200, -4 }, "worldspawn", false },
	{ { 98, -200, -4 }, { 102, 4, 4 }, "worldspawn", false },
};

struct TruthCase
{
	const char* name;
	std::vector<Box> boxes;
	int grid;
	bool visible;
};

void PrintTo(const TruthCase& c, std::ostream* out)
{
	*out << c.name;
}

class HidingTruth : public ::testing::TestWithParam<TruthCase>
{
};

TEST_P(HidingTruth, DenseSamplingDecides)
{
	const TruthCase& c = GetParam();
	CSimWorld world;
	for (const Box& b : c.boxes)
		ASSERT_NE(world.AddBox(b.mins, b.maxs, b.cls, b.monster), SIM_NO_BOX);
	CHidingAudit audit(world, 8, c.grid);
	int clear = -1;
	EXPECT_EQ(audit.Sample(EYE, TARGET_MINS, TARGET_MAXS, &clear), c.visible);
	EXPECT_EQ(clear > 0, c.visible);
	// The early-exit path agrees with the exhaustive one.
	EXPECT_EQ(audit.Sample(EYE, TARGET_MINS, TARGET_MAXS), c.visible);
}

INSTANTIATE_TEST_SUITE_P(Worlds, HidingTruth, ::testing::Values(
	TruthCase{ "open", {}, 5, true },
	TruthCase{ "full_wall", { { { 98, -200, -200 }, { 102, 200, 200 }, "worldspawn", false } }, 5, false },
	// Crates are opaque for the truth, although the library looks through them.
	TruthCase{ "crate", { { { 98, -200, -200 }, { 102, 200, 200 }, "func_breakable", false } }, 5, false },
	// Other players' bodies never hide anyone.
	TruthCase{ "player_between", { { { 98, -200, -200 }, { 102, 200, 200 }, "player", true } }, 5, true },
	TruthCase{ "slit_dense", { SLIT[0], SLIT[1], SLIT[2] }, 5, true },
	// Corners only (as the library's own lines): the slit is missed.
	TruthCase{ "slit_corners_only", { SLIT[0], SLIT[1], SLIT[2] }, 2, false },
	TruthCase{ "slit_centre_only", { SLIT[0], SLIT[1], SLIT[2] }, 1, false },
	// A wall the target stands against, behind it: touching is not hiding.
	TruthCase{ "wall_touching_behind", { { { 232, -200, -200 }, { 240, 200, 200 }, "worldspawn", false } }, 5, true },
	// A wall up to z = 17 leaves only the top edge of the near face in sight:
	// the samples must reach the box's faces, not stop inside it.
	TruthCase{ "top_edge_only", { { { 98, -200, -200 }, { 102, 200, 17 }, "worldspawn", false } }, 5, true }),
	[](const ::testing::TestParamInfo<TruthCase>& param) { return std::string(param.param.name); });

TEST(HidingAudit, ExhaustiveSampleCountsClearLines)
{
	CSimWorld world;
	// Covers everything below eye height.
	float mins[3] = { 98, -200, -200 }, maxs[3] = { 102, 200, 0 };
	world.AddBox(mins, maxs, "worldspawn");
	CHidingAudit audit(world, 8, 5);
	int clear = 0;
	EXPECT_TRUE(audit.Sample(EYE, TARGET_MINS, TARGET_MAXS, &clear));
	// Grid rows at z = 18 and z = 36 are clear; z = 0 grazes the wall's top
	// face, which the world counts as a hit.
	EXPECT_EQ(clear, 2 * 25);
}

class HidingCounting : public ::testing::Test
{
protected:
	HidingCounting()
	{
		// Hides +y from the origin, leaves +x open.
		float mins[3] = { -200, 98, -200 }, maxs[3] = { 200, 102, 200 };
		m_World.AddBox(mins, maxs, "worldspawn");
	}

	// Viewer at the origin; the target is either in the open (+x) or behind the wall (+y).
	bool See(CHidingAudit& audit, int frame, int viewer, int target, bool open, bool sent)
	{
		float mins[3] = { 200, -16, -36 }, maxs[3] = { 232, 16, 36 };
		if (!open)
		{
			float hmins[3] = { -16, 200, -36 }, hmaxs[3] = { 16, 232, 36 };
			return audit.Observe(frame, viewer, target, EYE, hmins, hmaxs, sent);
		}
		return audit.Observe(frame, viewer, target, EYE, mins, maxs, sent);
	}

	CSimWorld m_World;
};

TEST_F(HidingCounting, ScriptedMatch)
{
	CHidingAudit audit(m_World, 64, 5);
	struct Step
	{
		int frame;
		bool open;
		bool sent;
	};
	// Pair 1 -> 2: correct, a 3-frame pop-in, correct, a leak, correct hide,
	// a 1-frame pop-in broken by a missing frame, then a 2-frame run still open.
	const Step script[] = {
		{ 1, true, true }, { 2, true, false }, { 3, true, false }, { 4, true, false }, { 5, true, true },
		{ 6, false, true }, { 7, false, false }, { 8, true, false }, { 10, true, false }, { 11, true, false },
	};
	for (const Step& s : script)
		EXPECT_EQ(See(audit, s.frame, 1, 2, s.open, s.sent), s.open) << "frame " << s.frame;
	// A second update in the same frame neither extends nor breaks the run.
	See(audit, 11, 1, 2, true, false);
	// Pair 3 -> 2: withheld in the open for 12 frames.
	for (int frame = 1; frame <= 12; frame++)
		See(audit, frame, 3, 2, true, false);
	// Outside the slots: ignored.
	EXPECT_FALSE(See(audit, 1, 0, 2, true, true));
	EXPECT_FALSE(See(audit, 1, 1, 65, true, true));

	HidingAuditCounts c = audit.GetCounts();
	EXPECT_EQ(c.llObserved, 23);
	EXPECT_EQ(c.llRejected, 2);
	EXPECT_EQ(c.llVisible, 21);
	EXPECT_EQ(c.llHidden, 2);
	EXPECT_EQ(c.llSentVisible, 2);
	EXPECT_EQ(c.llWithheldHidden, 1);
	EXPECT_EQ(c.llLeaks, 1);
	EXPECT_EQ(c.llFalseHides, 19);
	EXPECT_DOUBLE_EQ(c.flLeakRate, 0.5);
	EXPECT_DOUBLE_EQ(c.flFalseHideRate, 19.0 / 21.0);
	EXPECT_GT(c.llSampleLines, 0);

	EXPECT_EQ(c.llPopInRuns, 4);
	EXPECT_EQ(c.llPopInFrames, 3 + 1 + 2 + 12);
	const long long histogram[HIDING_POPIN_BUCKETS] = { 1, 1, 1, 0, 1 };
	for (int i = 0; i < HIDING_POPIN_BUCKETS; i++)
		EXPECT_EQ(c.llPopInHistogram[i], histogram[i]) << "bucket " << i;
	EXPECT_EQ(c.iLongestPopIn, 12);
	EXPECT_EQ(c.iLongestViewer, 3);
	EXPECT_EQ(c.iLongestTarget, 2);
	EXPECT_EQ(c.iLongestStartFrame, 1);

	ASSERT_EQ(c.iFirstLeaks, 1);
	EXPECT_EQ(c.FirstLeaks[0].iFrame, 6);
	EXPECT_EQ(c.FirstLeaks[0].iViewer, 1);
	EXPECT_EQ(c.iFirstFalseHides, HIDING_EXAMPLES);
	EXPECT_EQ(c.FirstFalseHides[0].iFrame, 2);

	// Open runs are counted without being closed: the run goes on.
	See(audit, 13, 3, 2, true, false);
	c = audit.GetCounts();
	EXPECT_EQ(c.llPopInRuns, 4);
	EXPECT_EQ(c.iLongestPopIn, 13);

	FILE* out = tmpfile();
	ASSERT_NE(out, nullptr);
	audit.Print(out);
	rewind(out);
	std::string text;
	char buffer[512];
	while (fgets(buffer, sizeof(buffer), out))
		text += buffer;
	fclose(out);
	EXPECT_NE(text.find("leaks: 1 of 2 hidden pairs sent (50.00%)"), std::string::npos) << text;
	EXPECT_NE(text.find("longest 13 frames (viewer 3, target 2, from frame 1)"), std::string::npos) << text;
	EXPECT_NE(text.find("1: 1, 2: 1, 3-5: 1, 6-10: 0, >10: 1"), std::string::npos) << text;
}

} // namespace
