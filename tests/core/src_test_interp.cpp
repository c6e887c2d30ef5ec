#include "CoreFixture.h"

#include <cmath>

namespace
{

class SrcInterpTest : public CoreTest
{
protected:
	void SetUp() override { StartCore(); }
};

// The Source client's interpolation answer: kept up to 0.5, the default
// 0.1 for an answer no client can have.
TEST_F(SrcInterpTest, AnswerIsBoundedAndOddAnswersCountAsTheDefault)
{
	CPlayer* p = Join(1, TestClient{ "Neo" });
	struct Case
	{
		float flAnswer;
		float flKept;
	} cases[] = {
		{ 0.05f, 0.05f },
		{ 0.5f, 0.5f },
		{ 0.7f, 0.5f },
		{ -0.01f, 0.1f },
		{ NAN, 0.1f },
		{ INFINITY, 0.1f },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.flAnswer);
		p->m_flInterp = 0.07f;
		Core().OnCvarValue(p, "cl_interp", c.flAnswer, "x", true);
		EXPECT_FLOAT_EQ(p->m_flInterp, c.flKept);
	}
}

} // namespace
