// The line-of-sight trace of vorlin_src: class names without regard to
// case, entities passed through, the player form's start point.

#include "SrcFixture.h"

#include <cmath>
#include <vector>

namespace
{

class SrcTraceTest : public CSrcTest
{
protected:
	// Viewer at the origin, an enemy at x 500; true when the enemy is
	// withheld from the viewer after a few frames.
	bool Withheld()
	{
		int viewer = Join("viewer", TEAM_T);
		int enemy = Join("enemy", TEAM_CT);
		m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
		m_Sim.SetOrigin(enemy, 500.0f, 0.0f, 0.0f);
		m_Sim.RunFrames(3);
		bool withheld = !m_Sim.WasSentLastFrame(viewer, enemy);
		m_Sim.DisconnectClient(viewer);
		m_Sim.DisconnectClient(enemy);
		return withheld;
	}

	// count entities of one class, one behind the other, between the two.
	void AddEntities(const char* className, int count)
	{
		for (int i = 0; i < count; i++)
		{
			float x = 150.0f + 40.0f * i;
			ASSERT_GE(m_Sim.AddEntityBox(className, Vector{ x, -300.0f, -1000.0f }, Vector{ x + 10.0f, 300.0f, 1000.0f }), 0);
		}
	}
};

TEST_P(SrcTraceTest, ClassNamesDecideWithoutRegardToCase)
{
	struct Case
	{
		const char* pszClass;
		int iCount;
		bool bWithheld;
	} cases[] = {
		{ "worldspawn", 1, true },
		{ "WorldSpawn", 1, true },
		{ "FUNC_DOOR_ROTATING", 1, true },
		{ "Player", 1, false },
		{ "func_door", 1, false },
		{ nullptr, 1, false },
		{ "prop_physics", 4, false },
		{ "prop_physics", 5, true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << (c.pszClass ? c.pszClass : "(none)") << " x" << c.iCount);
		LoadAndStart();
		AddEntities(c.pszClass, c.iCount);
		EXPECT_EQ(Withheld(), c.bWithheld);
		ASSERT_FALSE(m_Sim.Traces().empty());
		for (const SrcTraceRecord& trace : m_Sim.Traces())
		{
			EXPECT_EQ(trace.uMask, 0x200400Bu);
			EXPECT_EQ(trace.iTraceType, 0);
		}
	}
}

// The box the wall check tests around a still target: 1.9 times the width
// of his collision box, from his feet to 1.2 times its top. Behind a wall,
// every corner is traced to from the predicted and the current eye, which
// are the same for players who stand still, and then the origin.
TEST_P(SrcTraceTest, StillTargetsBoxCorners)
{
	LoadAndStart();
	ASSERT_GE(m_Sim.AddWorldBox(Vector{ 200.0f, -300.0f, -1000.0f }, Vector{ 300.0f, 300.0f, 1000.0f }), 0);
	int viewer = Join("viewer", TEAM_T);
	int enemy = Join("enemy", TEAM_CT);
	m_Sim.SetOrigin(viewer, 0.0f, 0.0f, 0.0f);
	m_Sim.SetOrigin(enemy, 500.0f, 0.0f, 0.0f);
	ASSERT_TRUE(m_Sim.SetBox(enemy, Vector{ -16.0f, -20.0f, -10.0f }, Vector{ 16.0f, 20.0f, 54.0f }));
	m_Sim.ClearRecords();
	m_Sim.RunFrame();
	ASSERT_FALSE(m_Sim.WasSentLastFrame(viewer, enemy));

	std::vector<Vector> ends;
	for (const SrcTraceRecord& trace : m_Sim.Traces())
		if (trace.vecStart.x < 100.0f)
			ends.push_back(trace.vecEnd);
	ASSERT_EQ(ends.size(), 17u);
	const float xs[2] = { 500.0f - 30.4f, 500.0f + 30.4f };
	const float ys[2] = { -38.0f, 38.0f };
	const float zs[2] = { 0.0f, 64.8f };
	int found[2][2][2] = {};
	for (size_t i = 0; i < 16; i++)
	{
		SCOPED_TRACE(testing::Message() << "trace " << i << " to " << ends[i].x << " " << ends[i].y << " " << ends[i].z);
		int corner[3] = { -1, -1, -1 };
		for (int k = 0; k < 2; k++)
		{
			corner[0] = std::fabs(ends[i].x - xs[k]) < 1e-3f ? k : corner[0];
			corner[1] = std::fabs(ends[i].y - ys[k]) < 1e-3f ? k : corner[1];
			corner[2] = std::fabs(ends[i].z - zs[k]) < 1e-3f ? k : corner[2];
		}
		ASSERT_TRUE(corner[0] >= 0 && corner[1] >= 0 && corner[2] >= 0);
		found[corner[0]][corner[1]][corner[2]]++;
	}
	for (int x = 0; x < 2; x++)
		for (int y = 0; y < 2; y++)
			for (int z = 0; z < 2; z++)
				EXPECT_EQ(found[x][y][z], 2) << "corner " << x << y << z;
	EXPECT_FLOAT_EQ(ends[16].x, 500.0f);
	EXPECT_FLOAT_EQ(ends[16].y, 0.0f);
}

// The player form starts at the eye's x and z and the origin's y, and
// passes through the viewer's own entity.
TEST_P(SrcTraceTest, PlayerFormStartPoint)
{
	LoadAndStart();
	int viewer = Join("viewer", TEAM_T);
	int enemy = Join("enemy", TEAM_CT);
	m_Sim.SetOrigin(viewer, 12.0f, 20.0f, 0.0f);
	m_Sim.SetEyeOffset(viewer, -2.0f, 5.0f, 64.0f);
	m_Sim.SetOrigin(enemy, 500.0f, 0.0f, 0.0f);
	ASSERT_GE(m_Sim.AddWorldBox(Vector{ 200.0f, -300.0f, -1000.0f }, Vector{ 300.0f, 300.0f, 1000.0f }), 0);
	m_Sim.ClearRecords();
	m_Sim.RunFrame();
	int fromViewer = 0;
	for (const SrcTraceRecord& trace : m_Sim.Traces())
	{
		if (trace.vecStart.x == 10.0f && trace.vecStart.y == 20.0f && trace.vecStart.z == 64.0f)
		{
			fromViewer++;
			EXPECT_NE(trace.iHitEntity, viewer);
		}
	}
	EXPECT_GT(fromViewer, 0);
}

VRL_BOTH_LOADERS(SrcTraceTest);

} // namespace
