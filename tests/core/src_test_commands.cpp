#include "CoreFixture.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{

// The Source and Metamod builds print the version line without the
// STANDALONE mark, on the server console and the client's alike.
const char* const kVersionHead = "version 1.4.1.2b (rev1728)\n";

// A version reply: head, then "compiled " with the compiler's date and time
// forms ("Dec  4 2010", "19:04:38") and the line end.
bool IsVersionReply(const std::string& s, const std::string& head)
{
	const std::string compiled = "compiled ";
	if (s.compare(0, head.size() + compiled.size(), head + compiled) != 0)
		return false;
	const std::string stamp = s.substr(head.size() + compiled.size());
	const char* shape = "Aaa _9 9999, 99:99:99\n";
	if (stamp.size() != strlen(shape))
		return false;
	for (size_t i = 0; i < stamp.size(); i++)
	{
		const unsigned char c = (unsigned char)stamp[i];
		bool fits;
		switch (shape[i])
		{
		case 'A': fits = isupper(c) != 0; break;
		case 'a': fits = islower(c) != 0; break;
		case '9': fits = isdigit(c) != 0; break;
		case '_': fits = c == ' ' || isdigit(c); break;
		default: fits = c == (unsigned char)shape[i]; break;
		}
		if (!fits)
			return false;
	}
	return true;
}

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
