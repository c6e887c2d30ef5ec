// Loading, the console commands and unloading through both loaders.

#include "SrcFixture.h"

namespace
{

class SrcLoadTest : public CSrcTest
{
};

TEST_P(SrcLoadTest, StartsAtTheMapAndAnswersItsCommands)
{
	LoadAndStart();
	ASSERT_NE(m_Sim.FindVar("vorlin_version"), nullptr);
	EXPECT_STREQ(m_Sim.FindVar("vorlin_version")->GetString(), "1.4.1.2b");
	std::string out = Console("vorlin version");
	EXPECT_NE(out.find("version 1.4.1.2b (rev1728)\n"), std::string::npos) << out;
	EXPECT_EQ(m_Sim.CountConsole("[VRL]Added: "), 54);
	int alice = m_Sim.ConnectClient("Alice");
	ASSERT_NE(alice, 0);
	m_Sim.RunFrames(5);
	std::printf("%s\n", m_Sim.ConsoleText().c_str());
}

VRL_BOTH_LOADERS(SrcLoadTest);

} // namespace
