// The anti-wallhack module of the GoldSrc variant: the order and number of
// traces, the pair memory and its sweep, and the interpolation queries (the
// prediction of each engine: engine_test_antiwallhack.cpp).

#include "AddressLimit.h"
#include "CoreFixture.h"

#include "CPlayerManager.h"
#include "CRayTrace.h"

#include <stdio.h>
#include <string.h>
#if defined(__linux__)
#include <unistd.h>
#endif

#include <string>
#include <vector>

namespace
{

class AntiWallhackTest : public CoreTest
{
protected:
	CAntiWallhack& Wh() { return Core().m_AntiWallhack; }

	// The wall test of viewer against target, with the number of lines traced.
	bool Check(int viewer, int target, long long* traces)
	{
		long long before = Server().m_World.m_llTraces;
		bool hidden = Wh().CheckWall(Server().GetPlayer(viewer), Server().GetPlayer(target));
		*traces = Server().m_World.m_llTraces - before;
		return hidden;
	}

	unsigned char Cell(int v, int w) { return Wh().m_ppbRecheck[v][w]; }
};

// A worldspawn box; returns its index in the world.
int AddWall(CTestServer& server, float x0, float y0, float z0, float x1, float y1, float z1)
{
	return server.AddWall(x0, y0, z0, x1, y1, z1);
}

// A wall across the x axis between a viewer at the origin and a target
// further along x.
int AddFullWall(CTestServer& server)
{
	return AddWall(server, 100, -1000, -1000, 110, 1000, 1000);
}

TEST_F(AntiWallhackTest, AnswerAndTraceCountByTeamWallAndSwitch)
{
	struct Case
	{
		const char* pszName;
		bool bWall;
		bool bSameTeam;
		bool bEnabled;
		float flTargetY; // the target stands at x = 300
		float flTargetZ;
		int iPing; // of both
		bool bHidden;
		long long llTraces;
	} cases[] = {
		{ "enemy behind a wall", true, false, true, 0, 0, 0, true, 17 },
		{ "still enemy off the axis behind a wall, with ping", true, false, true, 40, -10, 50, true, 17 },
		{ "teammate behind a wall", true, true, true, 0, 0, 0, false, 0 },
		{ "disabled, enemy behind a wall", true, false, false, 0, 0, 0, false, 0 },
		{ "enemy in the open", false, false, true, 0, 0, 0, false, 1 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		m_pCore.reset(new CVorlin());
		NewServer(32);
		StartCore();
		if (c.bWall)
			AddFullWall(Server());
		Add(1, 1, 0, 0, 0, c.iPing);
		Add(2, c.bSameTeam ? 1 : 2, 300, c.flTargetY, c.flTargetZ, c.iPing);
		Wh().SetEnabled(c.bEnabled);
		long long traces = 0;
		EXPECT_EQ(Check(1, 2, &traces), c.bHidden);
		EXPECT_EQ(traces, c.llTraces);
	}
}

// The end points of the lines the test traces, in the order it traces them.
struct Line
{
	float vecStart[3];
	float vecEnd[3];
};

// Each coordinate of corner i is the box's minimum (-) or maximum (+).
const int g_Corners[8][3] = {
	{ +1, +1, +1 }, { -1, +1, +1 }, { +1, -1, +1 }, { -1, -1, +1 },
	{ +1, +1, -1 }, { -1, +1, -1 }, { +1, -1, -1 }, { -1, -1, -1 },
};

std::vector<Line> ExpectedLines(const float* predictedEye, const float* eye, const float* predicted,
	const float* origin, float half, float halfHeight)
{
	std::vector<Line> lines;
	for (int i = 0; i < 8; i++)
	{
		const float extent[3] = { half, half, halfHeight };
		Line p, c;
		for (int k = 0; k < 3; k++)
		{
			p.vecStart[k] = predictedEye[k];
			p.vecEnd[k] = predicted[k] + g_Corners[i][k] * extent[k];
			c.vecStart[k] = eye[k];
			c.vecEnd[k] = origin[k] + g_Corners[i][k] * extent[k];
		}
		lines.push_back(p);
		lines.push_back(c);
	}
	Line o;
	for (int k = 0; k < 3; k++)
	{
		o.vecStart[k] = eye[k];
		o.vecEnd[k] = origin[k];
	}
	lines.push_back(o);
	return lines;
}

// A thin wall across x = 150 with a small square hole where the line passes.
std::vector<int> AddWallWithHoleFor(CTestServer& server, const Line& line)
{
	const float x0 = 150.0f, x1 = 150.2f, h = 0.3f, far = 1000.0f;
	float f = (x0 + 0.1f - line.vecStart[0]) / (line.vecEnd[0] - line.vecStart[0]);
	float y = line.vecStart[1] + (line.vecEnd[1] - line.vecStart[1]) * f;
	float z = line.vecStart[2] + (line.vecEnd[2] - line.vecStart[2]) * f;
	return {
		AddWall(server, x0, -far, -far, x1, far, z - h),
		AddWall(server, x0, -far, z + h, x1, far, far),
		AddWall(server, x0, -far, z - h, x1, y - h, z + h),
		AddWall(server, x0, y + h, z - h, x1, far, z + h),
	};
}

// The walk knows the blocking class name by its text's address; once the
// binding forgets the names (a new map), a text at that address that now
// names another class is judged again, both ways.
TEST_F(AntiWallhackTest, ForgottenClassNamesAreJudgedAgainAtTheSameText)
{
	StartCore();
	int box = AddFullWall(Server());
	Add(1, 1, 0, 0, 0, 50);
	Add(2, 2, 300, 40, -10, 50);
	edict_t* wall = 0;
	for (int i = 0; i < TEST_MAX_EDICTS && !wall; i++)
		if (Server().GetEdict(i)->iBox == box && i > Server().m_iMaxClients)
			wall = Server().GetEdict(i);
	ASSERT_TRUE(wall);

	struct Step
	{
		const char* pszClass;
		bool bHidden;
		long long llTraces;
	};
	const Step steps[] = {
		{ "worldspawn", true, 17 },
		{ "func_wall", false, 2 }, // passed through, then nothing
		{ "worldspawn", true, 17 },
	};
	for (const Step& step : steps)
	{
		snprintf(wall->szClass, sizeof(wall->szClass), "%s", step.pszClass);
		CRayTrace::ForgetClassNames();
		long long traces = 0;
		EXPECT_EQ(Check(1, 2, &traces), step.bHidden) << step.pszClass;
		EXPECT_EQ(traces, step.llTraces) << step.pszClass;
	}
}

TEST_F(AntiWallhackTest, LinesAlternatePredictedAndCurrentCornersThenTheOrigin)
{
	// Viewer and target both move, so each of the 17 lines is distinct. For
	// each line in turn a wall leaves a hole for that line alone: the test
	// must stop clear after exactly as many traces as the line's position.
	StartCore();
	Add(1, 1, 0, 0, 0, 50);
	Add(2, 2, 300, 0, 0, 50);
	SetVelocity(1, 0, 40, 0);
	SetVelocity(2, 0, 200, 0);
	Server().GetPlayer(1)->m_flInterp = 0.1f;

	const float eye[3] = { 0, 0, 17 };
	const float predictedEye[3] = { 0, 40 * 0.15f, 17 };
	const float origin[3] = { 300, 0, 0 };
	const float predicted[3] = { 300, 200 * 0.05f, 0 };
	std::vector<Line> lines = ExpectedLines(predictedEye, eye, predicted, origin, 16, 36);
	ASSERT_EQ(lines.size(), 17u);

	for (size_t n = 0; n < lines.size(); n++)
	{
		SCOPED_TRACE(testing::Message() << "hole for line " << n + 1);
		std::vector<int> boxes = AddWallWithHoleFor(Server(), lines[n]);
		long long traces = 0;
		EXPECT_FALSE(Check(1, 2, &traces));
		EXPECT_EQ(traces, (long long)n + 1);
		for (int b : boxes)
			Server().m_World.RemoveBox(b);
	}
}

TEST_F(AntiWallhackTest, PairIsSkippedOnlyWhenBothDirectionsWereFoundHidden)
{
	StartCore();
	int wall = AddFullWall(Server());
	Add(1, 1, 0, 0, 0, 30);
	Add(2, 2, 300, 0, 0, 30);
	long long traces = 0;

	EXPECT_TRUE(Check(1, 2, &traces));
	EXPECT_EQ(traces, 17);
	EXPECT_EQ(Cell(1, 2), 0);
	EXPECT_EQ(Cell(2, 1), 1);

	// One cell alone: traced again.
	EXPECT_TRUE(Check(1, 2, &traces));
	EXPECT_EQ(traces, 17);

	EXPECT_TRUE(Check(2, 1, &traces));
	EXPECT_EQ(traces, 17);
	EXPECT_EQ(Cell(2, 1), 0);

	// Both cells: hidden without a trace, in either direction, even once the
	// wall is gone, until the sweep resets the rows.
	Server().m_World.RemoveBox(wall);
	EXPECT_TRUE(Check(1, 2, &traces));
	EXPECT_EQ(traces, 0);
	EXPECT_TRUE(Check(2, 1, &traces));
	EXPECT_EQ(traces, 0);

	// Sweep (hi 2: one row a frame): the first frame after Init only sets
	// the cursor, then rows 2 and 1 are reset.
	Frames(3);
	EXPECT_FALSE(Check(1, 2, &traces));
	EXPECT_EQ(traces, 1);
}

TEST_F(AntiWallhackTest, HiddenPairIsRememberedOnlyForAlikeLatencyAndInterp)
{
	struct Case
	{
		int iViewerPing, iTargetPing;
		float flViewerInterp, flTargetInterp;
		bool bRemembered;
	} cases[] = {
		{ 40, 59, 0.1f, 0.1f, true },
		{ 40, 60, 0.1f, 0.1f, false },
		{ 59, 40, 0.1f, 0.1f, true },
		{ 60, 40, 0.1f, 0.1f, false },
		{ 40, 40, 0.1f, 0.05f, false },
		{ 40, 40, 0.05f, 0.1f, false },
		{ 40, 40, 0.1f, 0.09f, true },
		{ 40, 40, 0.0f, 0.0f, true },
	};
	StartCore();
	AddFullWall(Server());
	Add(1, 1, 0, 0, 0);
	Add(2, 2, 300, 0, 0);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "pings " << c.iViewerPing << "/" << c.iTargetPing << " interps "
										<< c.flViewerInterp << "/" << c.flTargetInterp);
		Wh().m_ppbRecheck[1][2] = 1;
		Server().GetEdict(1)->iPing = c.iViewerPing;
		Server().GetEdict(2)->iPing = c.iTargetPing;
		Server().GetPlayer(1)->m_flInterp = c.flViewerInterp;
		Server().GetPlayer(2)->m_flInterp = c.flTargetInterp;
		long long traces = 0;
		EXPECT_TRUE(Check(1, 2, &traces));
		EXPECT_EQ(traces, 17);
		EXPECT_EQ(Cell(1, 2), c.bRemembered ? 0 : 1);
		EXPECT_EQ(Cell(2, 1), 1);
	}
}

TEST_F(AntiWallhackTest, SweepResetsRowsFromTheHighestSlotDownWithinSixFrames)
{
	// Per frame, the rows reset (first..last, highest first); {0, 0} = none.
	struct Case
	{
		int iHighest;
		std::vector<std::pair<int, int>> vecFrames;
	} cases[] = {
		{ 32, { { 0, 0 }, { 32, 27 }, { 26, 21 }, { 20, 15 }, { 14, 9 }, { 8, 3 }, { 2, 1 }, { 32, 27 } } },
		{ 12, { { 0, 0 }, { 12, 10 }, { 9, 7 }, { 6, 4 }, { 3, 1 }, { 12, 10 } } },
		{ 5, { { 0, 0 }, { 5, 5 }, { 4, 4 }, { 3, 3 }, { 2, 2 }, { 1, 1 }, { 5, 5 } } },
		{ 1, { { 0, 0 }, { 1, 1 }, { 1, 1 }, { 1, 1 } } },
		{ 0, { { 0, 0 }, { 0, 0 }, { 0, 0 } } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "highest slot " << c.iHighest);
		m_pCore.reset(new CVorlin());
		NewServer(32);
		StartCore();
		if (c.iHighest > 0)
			Add(c.iHighest, 1, 0, 0, 0);
		ASSERT_EQ(g_CPlayerManager.m_iHighestIndex, c.iHighest);

		for (size_t f = 0; f < c.vecFrames.size(); f++)
		{
			SCOPED_TRACE(testing::Message() << "frame " << f + 1);
			for (int r = 0; r <= 32; r++)
				memset(Wh().m_ppbRecheck[r], 0, 33);
			Frame();
			for (int r = 0; r <= 32; r++)
			{
				bool expected = r >= c.vecFrames[f].second && r <= c.vecFrames[f].first && r > 0;
				EXPECT_EQ(Cell(r, 0), 0) << "row " << r << ": cell 0 is never reset";
				for (int col = 1; col <= 32; col++)
				{
					if (Cell(r, col) != (expected ? 1 : 0))
					{
						ADD_FAILURE() << "row " << r << " cell " << col << " is " << (int)Cell(r, col);
						break;
					}
				}
			}
		}
	}
}

// The interpolation queries, as (slot, server time).
std::vector<std::pair<int, float>> InterpQueries(const CTestServer& server)
{
	std::vector<std::pair<int, float>> out;
	for (const TestQuery& q : server.m_Queries)
	{
		if (q.strName != "ex_interp")
			continue;
		EXPECT_EQ(q.iRequestId, q.iSlot);
		// Frames run at 1.0, 1.25, 1.5, ... (the fixture counts them from 1).
		out.push_back({ q.iSlot, 1.0f + (q.iFrame - 1) * 0.25f });
	}
	return out;
}

TEST_F(AntiWallhackTest, InterpolationIsAskedPerSlotEveryFourSecondsEvenWhileDisabled)
{
	StartCore();
	EXPECT_EQ(Server().GetTime(), 1.0f);
	Add(1, 1, 0, 0, 0);
	// Slot 3 joins at 2.0 (slot 2 stays empty); the module is switched off at 3.0.
	while (Server().GetTime() < 10.0f)
	{
		float now = Server().GetTime();
		if (now == 2.0f)
		{
			Add(3, 2, 0, 0, 0);
			EXPECT_EQ(Wh().m_pflNextInterpQuery[2], 0.0f);
		}
		if (now == 3.0f)
			Wh().SetEnabled(false);
		Frame(0.25f);
		if (now == 2.0f)
		{
			// The empty slot, now within the highest slot, had its turn with
			// no player: its timer moved on.
			EXPECT_EQ(Wh().m_pflNextInterpQuery[2], 6.0f);
			EXPECT_EQ(Wh().m_pflNextInterpQuery[3], 6.0f);
		}
	}

	// Strictly later than the timer: a slot asked at t is asked again on
	// the first frame after t + 4.
	std::vector<std::pair<int, float>> expected = {
		{ 1, 1.0f }, { 3, 2.0f }, { 1, 5.25f }, { 3, 6.25f }, { 1, 9.5f },
	};
	EXPECT_EQ(InterpQueries(Server()), expected);
	EXPECT_FALSE(Wh().IsEnabled());
}

TEST_F(AntiWallhackTest, NoPlayerMeansNoQueries)
{
	StartCore();
	Frames(10, 1.0f);
	EXPECT_TRUE(InterpQueries(Server()).empty());
}

#if defined(__linux__)
// The address-space limit that makes the allocation fail is Linux only.

// Runs in a child process with little address space left: a module sized
// for 30000 clients (900 MB of pair memory) fails part-way through its rows.
// Returns the exit code, 0 when the module was left off and harmless.
int InitStarved(CTestServer& server)
{
	if (!LimitAddressSpace(64u * 1024 * 1024))
		return 10;
	g_CPlayerManager.m_iMaxClients = 30000;
	CAntiWallhack wh;
	server.m_Console.clear();
	wh.Init(&server);
	g_CPlayerManager.m_iMaxClients = 32;
	if (wh.m_ppbRecheck || wh.m_pflNextInterpQuery)
		return 11;
	if (wh.IsEnabled())
		return 12;
	if (server.m_Console.size() != 1 || server.m_Console[0].compare(0, 5, "[VRL]") != 0)
		return 13;
	// Switched on by hand (vrl_wh 1), it still traces nothing and hides nobody.
	wh.SetEnabled(true);
	long long before = server.m_World.m_llTraces;
	wh.RunFrame();
	if (wh.CheckWall(server.GetPlayer(1), server.GetPlayer(2)) || server.m_World.m_llTraces != before)
		return 14;
	wh.Unload();
	return 0;
}

TEST_F(AntiWallhackTest, FailedAllocationLeavesTheModuleOffAndHarmless)
{
#if defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "the address space limit does not mix with the sanitizer";
#endif
	StartCore();
	Add(1, 1, 0, 0, 0);
	Add(2, 2, 300, 0, 0);
	AddFullWall(Server());
	EXPECT_EXIT(_exit(InitStarved(Server())), testing::ExitedWithCode(0), "");
}

#endif

} // namespace
