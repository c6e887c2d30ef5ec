// The line-of-sight trace of vorlin_src: class names without regard to
// case, entities passed through, the player form's start point.

#include "SrcFixture.h"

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
