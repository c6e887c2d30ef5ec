// What the anti-wallhack does differently per engine, one table for both
// variants (this file runs in each): GoldSrc predicts a target forwards by
// the viewer's latency capped at 100 ms and asks "ex_interp"; Source moves it
// backwards by latency plus interpolation and asks "cl_interp". The eye is
// predicted forwards by latency and interpolation in both.

#include "CoreFixture.h"

#include "CPlayer.h"

#include <string>
#include <vector>

namespace
{

enum Engine
{
	GOLDSRC,
	SOURCE,
	ENGINES
};

#if defined(VRL_ENGINE_SOURCE)
const Engine kEngine = SOURCE;
#else
const Engine kEngine = GOLDSRC;
#endif

class EngineAntiWallhackTest : public CoreTest
{
protected:
	CAntiWallhack& Wh() { return Core().m_AntiWallhack; }
};

TEST_F(EngineAntiWallhackTest, TargetAndEyeArePredictedByTheViewersFigures)
{
	StartCore();
	CPlayer* viewer = Add(1, 1, 10, 20, 30);
	CPlayer* target = Add(2, 2, 500, -40, 8);
	const float targetVel[3] = { 250, -100, 40 };
	const float viewerVel[3] = { 100, 60, -20 };
	SetVelocity(1, viewerVel[0], viewerVel[1], viewerVel[2]);
	SetVelocity(2, targetVel[0], targetVel[1], targetVel[2]);
	Server().GetEdict(2)->iPing = 5; // the target's own figures play no part
	target->m_flInterp = 0.3f;

	struct Case
	{
		int iPing;
		float flInterp;
		float flTargetTime[ENGINES]; // target moved by its velocity times this
		float flEyeTime;             // eye moved forwards by the viewer's velocity times this
	} cases[] = {
		{ 50, 0.1f, { 0.05f, -0.15f }, 0.15f },
		{ 100, 0.1f, { 0.1f, -0.2f }, 0.2f },
		{ 250, 0.1f, { 0.1f, -0.2f }, 0.2f },
		{ 0, 0.0f, { 0.0f, 0.0f }, 0.0f },
		{ 20, 0.05f, { 0.02f, -0.07f }, 0.07f },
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
			EXPECT_NEAR(predicted[k], origin[k] + targetVel[k] * c.flTargetTime[kEngine], 1e-3) << "axis " << k;
			EXPECT_NEAR(eye[k], viewerEye[k] + viewerVel[k] * c.flEyeTime, 1e-3) << "axis " << k;
		}
	}

	// The figure itself: 250 u/s, 50 ms, 0.1 s puts the target 12.5 units
	// ahead on GoldSrc, 37.5 behind on Source.
	const float shift[ENGINES] = { 12.5f, -37.5f };
	SetVelocity(2, 250, 0, 0);
	Server().GetEdict(1)->iPing = 50;
	viewer->m_flInterp = 0.1f;
	float predicted[3];
	Wh().InterpolateOrigin(viewer, target, predicted, 0, false);
	EXPECT_NEAR(predicted[0] - 500, shift[kEngine], 1e-3);
}

TEST_F(EngineAntiWallhackTest, AsksForTheEnginesInterpolationWithTheSlotAsRequestId)
{
	const char* const names[ENGINES] = { "ex_interp", "cl_interp" };
	const char* const other = names[kEngine == GOLDSRC ? SOURCE : GOLDSRC];
	StartCore();
	Add(2, 1, 0, 0, 0);
	Add(5, 2, 0, 0, 0);
	Frame();

	std::vector<std::pair<int, int>> asked; // (slot, request id)
	for (const TestQuery& q : Server().m_Queries)
	{
		EXPECT_NE(q.strName, other);
		if (q.strName == names[kEngine])
			asked.push_back({ q.iSlot, q.iRequestId });
	}
	std::vector<std::pair<int, int>> expected = { { 2, 2 }, { 5, 5 } };
	EXPECT_EQ(asked, expected);
}

} // namespace
