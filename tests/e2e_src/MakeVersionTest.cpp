// The version-name builder of the server-plugin loader's interface search.

#include "MakeVersion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

TEST(MakeVersionTest, LastDigitsReplaced)
{
	struct Case
	{
		int iVersion;
		const char* pszName;
		const char* pszOut; // null: out is left as it was
	} cases[] = {
		{ 12, "ServerGameDLL005", "ServerGameDLL012" },
		{ 99, "VEngineServer021", "VEngineServer099" },
		{ 10, "VEngineServer021", "VEngineServer010" },
		// Below 10 the middle digit of the name stays.
		{ 5, "VEngineServer021", "VEngineServer025" },
		{ 0, "VEngineServer021", "VEngineServer020" },
		{ 9, "PlayerInfoManager002", "PlayerInfoManager009" },
		{ 100, "VEngineServer021", nullptr },
		{ -1, "VEngineServer021", nullptr },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.iVersion << " " << c.pszName);
		// One byte past the name's room shows a write beyond it.
		char out[32];
		memset(out, '#', sizeof(out));
		out[strlen(c.pszName)] = '\0';
		out[strlen(c.pszName) + 1] = '!';
		MAKEVERSION(c.iVersion, out, c.pszName);
		if (c.pszOut)
			EXPECT_STREQ(out, c.pszOut);
		else
			EXPECT_EQ(std::string(out), std::string(strlen(c.pszName), '#'));
		EXPECT_EQ(out[strlen(c.pszName) + 1], '!');
	}
}

} // namespace
