// The anti-wallhack module of the Source variant: targets are predicted
// backwards, and the interpolation variable is "cl_interp".

#include "CoreFixture.h"

#include "CPlayer.h"

#include <string>
#include <vector>

namespace
{

class SrcAntiWallhackTest : public CoreTest
{
protected:
	CAntiWallhack& Wh() { return Core().m_AntiWallhack; }
};

TEST_F(SrcAntiWallhackTest, TargetIsPredictedBackwardsByLatencyPlusInterp)
{
	StartCore();
	CPlayer* viewer = Add(1, 1, 10, 20, 30);
	CPlayer* target = Add(2, 2, 500, -40, 8);
	const float targetVel[3] = { 250, -100, 40 };
	const float viewerVel[3] = { 100, 60, -20 };
	SetVelocity(1, viewerVel[0], viewerVel[1], viewerVel[2]);
	SetVelocity(2, targetVel[0], targetVel[1], targetVel[2]);
	Server().GetEdict(2)->iPing = 5;
	target->m_flInterp = 0.3f; // the target's own figures play no part

	struct Case
	{
		int iPing;
		float flInterp;
		float flTargetTime; // target moved backwards by its velocity times this
		float flEyeTime;    // eye moved forwards by the viewer's velocity times this
	} cases[] = {
		{ 50, 0.1f, 0.15f, 0.15f },
		{ 250, 0.1f, 0.2f, 0.2f },
		{ 0, 0.0f, 0.0f, 0.0f },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "ping " << c.iPing << " interp " << c.flInterp);
		Server().GetEdict(1)->iPing = c.iPing;
		viewer->m_flInterp = c.flInterp;

		float predicted[3];
		float eye[3];
		Wh().InterpolateOrigin(viewer, target, predicted, 0, false);
		Wh().InterpolateOrigin(viewer, 0, 0, eye, true);
		const float origin[3] = { 500, -40, 8 };
		const float viewerEye[3] = { 10, 20, 30 + 17 };
		for (int k = 0; k < 3; k++)
		{
			EXPECT_NEAR(predicted[k], origin[k] - targetVel[k] * c.flTargetTime, 1e-3) << "axis " << k;
			EXPECT_NEAR(eye[k], viewerEye[k] + viewerVel[k] * c.flEyeTime, 1e-3) << "axis " << k;
		}
	}

	// The figure itself: 250 u/s, 50 ms, 0.1 s puts the target 37.5 units behind.
	SetVelocity(2, 250, 0, 0);
	Server().GetEdict(1)->iPing = 50;
	viewer->m_flInterp = 0.1f;
	float predicted[3];
	Wh().InterpolateOrigin(viewer, target, predicted, 0, false);
	EXPECT_NEAR(500 - predicted[0], 37.5f, 1e-3);
}

TEST_F(SrcAntiWallhackTest, AsksForClInterpWithTheSlotAsRequestId)
{
	StartCore();
	Add(2, 1, 0, 0, 0);
	Add(5, 2, 0, 0, 0);
	Frame();

	std::vector<std::pair<int, int>> asked; // (slot, request id)
	for (const TestQuery& q : Server().m_Queries)
	{
		EXPECT_NE(q.strName, "ex_interp");
		if (q.strName == "cl_interp")
			asked.push_back({ q.iSlot, q.iRequestId });
	}
	std::vector<std::pair<int, int>> expected = { { 2, 2 }, { 5, 5 } };
	EXPECT_EQ(asked, expected);
}

} // namespace
