// A map that lasts only a moment holds no timer back on the next one: when
// the server clock goes back, the interpolation query and the cvar cycle of
// every client are due at the next map's first frame, however shortly
// before the change they were asked (both engines; this file runs in each
// variant).

#include "CoreFixture.h"

#include "Version.h"

#include <string>

namespace
{

class EngineShortMapTest : public CoreTest
{
protected:
	// Queries sent in frames from first on: of the interpolation variable,
	// and of every other (the cvar cycle).
	void CountQueries(int first, int slot, int* interp, int* cycle) const
	{
		*interp = 0;
		*cycle = 0;
		for (const TestQuery& query : m_pServer->m_Queries)
		{
			if (query.iFrame < first || query.iSlot != slot)
				continue;
			if (query.strName == VRL_INTERP_CVAR)
				(*interp)++;
			else
				(*cycle)++;
		}
	}
};

TEST_F(EngineShortMapTest, MapChangeAFewTenthsInHoldsNoTimerBack)
{
	StartCore(8);
	Server().m_flTime = 1.0f;
	Join(1);
	int interp = 0, cycle = 0;
	int mapStart = Server().m_iFrame + 1;
	const struct
	{
		float flSeconds; // how long the earlier map ran
		float flFrame;   // its frame time
	} cases[] = {
		{ 0.3f, 0.005f },
		{ 0.06f, 0.001f },
		{ 3.9f, 0.01f },
		{ 30.0f, 0.05f },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.flSeconds);
		// The map: both are asked from its start, and the cycle ends in it.
		Frames((int)(c.flSeconds / c.flFrame + 0.5f), c.flFrame);
		CountQueries(mapStart, 1, &interp, &cycle);
		ASSERT_GE(interp, 1);
		ASSERT_GE(cycle, 1);
		ASSERT_EQ(Core().m_CvarBlock.m_piPending[1], -1) << "the cycle ends within the map";

		// The next map's clock starts again: its first frame asks for the
		// interpolation and starts a cycle, whose first query follows.
		Server().m_flTime = 1.0f;
		mapStart = Server().m_iFrame + 1;
		Frames(2);
		CountQueries(mapStart, 1, &interp, &cycle);
		EXPECT_EQ(interp, 1);
		EXPECT_EQ(cycle, 1);
	}
	// On the new clock both keep their intervals.
	int later = Server().m_iFrame + 1;
	Frames(300);
	CountQueries(later, 1, &interp, &cycle);
	EXPECT_EQ(interp, 0);
}

} // namespace
