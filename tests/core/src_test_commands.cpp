#include "CoreFixture.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{

// The Source and Metamod builds print the version line without the
// STANDALONE mark, on the server console and the client's alike.
const char* const kVersionHead = "version 1.4.1.2b (rev1728)\n";


class SrcCommandTest : public CoreTest
{
};

TEST_F(SrcCommandTest, VersionLineHasNoStandaloneMark)
{
	StartCore();
	Server().m_Console.clear();
	ASSERT_TRUE(Command({ "vorlin", "version" }));
	ASSERT_EQ(1u, Server().m_Console.size());
	EXPECT_TRUE(IsVersionReply(Server().m_Console[0], kVersionHead)) << Server().m_Console[0];

	Join(2);
	EXPECT_TRUE(ClientCommand(2, { "vorlin", "version" }));
	ASSERT_EQ(1u, Server().m_ClientConsole[2].size());
	EXPECT_TRUE(IsVersionReply(Server().m_ClientConsole[2][0], kVersionHead))
		<< Server().m_ClientConsole[2][0];
}

} // namespace
