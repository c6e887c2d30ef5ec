#include "CoreFixture.h"

#include <regex>
#include <string>

namespace
{

// The Source and Metamod builds print the version line without the
// STANDALONE mark, on the server console and the client's alike.
const char* const kVersionPattern =
	"version 1\\.4\\.1\\.2b \\(rev1728\\)\n"
	"compiled [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}\n";

class SrcCommandTest : public CoreTest
{
};

TEST_F(SrcCommandTest, VersionLineHasNoStandaloneMark)
{
	StartCore();
	Server().m_Console.clear();
	ASSERT_TRUE(Command({ "vorlin", "version" }));
	ASSERT_EQ(1u, Server().m_Console.size());
	EXPECT_TRUE(std::regex_match(Server().m_Console[0], std::regex(kVersionPattern))) << Server().m_Console[0];

	Join(2);
	EXPECT_TRUE(ClientCommand(2, { "vorlin", "version" }));
	ASSERT_EQ(1u, Server().m_ClientConsole[2].size());
	EXPECT_TRUE(std::regex_match(Server().m_ClientConsole[2][0], std::regex(kVersionPattern)))
		<< Server().m_ClientConsole[2][0];
}

} // namespace
