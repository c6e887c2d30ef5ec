// The line-of-sight walk as the shipped shim runs it: the class name of each
// entity a trace meets decides, other entities are passed through, and a
// test makes at most five traces.

#include "ShimFixture.h"

#include <vector>

namespace
{
enum
{
	TEAM_T = 1,
	TEAM_CT = 2,
	// The wall check's tests of one pair: eight predicted corners, eight
	// current corners and the origin.
	TESTS_PER_PAIR = 17,
};

struct SightCase
{
	const char* pszName;
	std::vector<const char*> Classes; // slabs between the two, nearest first
	bool bSent;
	int iTraces;                      // the viewer's traces for the pair
};

// The viewer stands at the origin, the target 300 units along x; every slab
// spans the whole view between them. The target is a relay, whose own update
// is sent whole without a trace, so every trace is the viewer's.
class SightTest : public ShimTest
{
protected:
	int m_iViewer = 0;
	int m_iTarget = 0;

	void PlaceViewerAndTarget()
	{
		LoadAndStart();
		m_iViewer = Join("viewer", TEAM_T);
		m_iTarget = m_Sim.ConnectClient("relay", "HLTV");
		ASSERT_GT(m_iTarget, 0);
		ASSERT_TRUE(m_Sim.SetTeam(m_iTarget, TEAM_CT));
		m_Sim.SetOrigin(m_iViewer, 0.0f, 0.0f, 0.0f);
		m_Sim.SetOrigin(m_iTarget, 300.0f, 0.0f, 0.0f);
	}
};

class LineOfSightTest : public SightTest, public ::testing::WithParamInterface<SightCase>
{
};

TEST_P(LineOfSightTest, ClassNamesDecideAndFiveTracesEndATest)
{
	const SightCase& c = GetParam();
	ASSERT_NO_FATAL_FAILURE(PlaceViewerAndTarget());
	int viewer = m_iViewer;
	int target = m_iTarget;
	for (size_t i = 0; i < c.Classes.size(); i++)
	{
		float x = 60.0f + 40.0f * (float)i;
		const float mins[3] = { x, -200.0f, -200.0f };
		const float maxs[3] = { x + 10.0f, 200.0f, 200.0f };
		ASSERT_GE(m_Sim.CreateBoxEntity(c.Classes[i], mins, maxs), 0);
	}

	long long before = m_Sim.World().m_llTraces;
	m_Sim.RunFrame();
	EXPECT_EQ(m_Sim.WasSentLastFrame(viewer, target), c.bSent);
	EXPECT_EQ(m_Sim.World().m_llTraces - before, c.iTraces);
	EXPECT_TRUE(m_Sim.WasSentLastFrame(target, viewer));
}

// A door's place taken by a wall of another kind between two frames: the
// entity found blocking in one frame is judged by its name again in the next.
TEST_F(SightTest, AnEntityOfAnotherKindInAFreedPlaceIsJudgedByItsName)
{
	ASSERT_NO_FATAL_FAILURE(PlaceViewerAndTarget());
	int viewer = m_iViewer;
	int target = m_iTarget;
	const float mins[3] = { 100.0f, -200.0f, -200.0f };
	const float maxs[3] = { 110.0f, 200.0f, 200.0f };
	int door = m_Sim.CreateBoxEntity("func_door_rotating", mins, maxs);
	ASSERT_GE(door, 0);
	m_Sim.RunFrame();
	ASSERT_FALSE(m_Sim.WasSentLastFrame(viewer, target));

	m_Sim.RemoveEntity(door);
	ASSERT_EQ(m_Sim.CreateBoxEntity("func_wall", mins, maxs), door);
	long long before = m_Sim.World().m_llTraces;
	m_Sim.RunFrame();
	EXPECT_TRUE(m_Sim.WasSentLastFrame(viewer, target));
	EXPECT_EQ(m_Sim.World().m_llTraces - before, 2);
}

const char* const kWall = "func_wall";

INSTANTIATE_TEST_SUITE_P(Shim, LineOfSightTest,
	::testing::Values(
		SightCase{ "NothingBetweenIsClearAfterOneTrace", {}, true, 1 },
		SightCase{ "WorldFirstBlocks", { "worldspawn" }, false, TESTS_PER_PAIR },
		SightCase{ "RotatingDoorFirstBlocks", { "func_door_rotating" }, false, TESTS_PER_PAIR },
		SightCase{ "PlayerFirstIsClear", { "player" }, true, 1 },
		SightCase{ "FuncWallIsPassedThrough", { kWall }, true, 2 },
		SightCase{ "CrateIsPassedThrough", { "func_breakable" }, true, 2 },
		SightCase{ "PlainDoorIsPassedThrough", { "func_door" }, true, 2 },
		SightCase{ "WorldNameInOtherCaseIsPassedThrough", { "WorldSpawn" }, true, 2 },
		SightCase{ "FourOthersThenNothingIsClearAfterFiveTraces", { kWall, kWall, kWall, kWall }, true, 5 },
		SightCase{ "FourOthersThenWorldBlocks", { kWall, kWall, kWall, kWall, "worldspawn" }, false,
			5 * TESTS_PER_PAIR },
		SightCase{ "FiveOthersBlockWithoutASixthTrace", { kWall, kWall, kWall, kWall, kWall }, false,
			5 * TESTS_PER_PAIR },
		SightCase{ "SixOthersBlockWithoutASixthTrace", { kWall, kWall, kWall, kWall, kWall, kWall }, false,
			5 * TESTS_PER_PAIR },
		SightCase{ "OtherThenRotatingDoorBlocks", { "func_breakable", "func_door_rotating" }, false,
			2 * TESTS_PER_PAIR }),
	[](const ::testing::TestParamInfo<SightCase>& p) { return std::string(p.param.pszName); });
} // namespace
