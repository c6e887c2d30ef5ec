// Outside text as one quoted word of a server command line.

#include "QuotedLine.h"
#include "TextLine.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace
{

TEST(QuotedLineTest, CopyLeavesOutWhatEndsAQuotedWord)
{
	struct
	{
		const char* pszText;
		int iMaxLen;
		const char* pszAlsoDrop;
		const char* pszOut;
		bool bWhole;
	} cases[] = {
		// normal
		{ "plain text", 127, nullptr, "plain text", true },
		{ "a;b %s%n #x", 127, nullptr, "a;b %s%n #x", true },
		{ "", 127, nullptr, "", true },
		{ nullptr, 127, nullptr, "", true },
		// left out
		{ "a\"b", 127, nullptr, "ab", false },
		{ "a\rb\nc", 127, nullptr, "abc", false },
		{ "\"\r\n\"", 127, nullptr, "", false },
		{ "a;b\";c", 127, ";", "abc", false },
		{ "a;b", 127, "", "a;b", true },
		// limits: the cut counts kept characters, not the ones left out
		{ "abcdef", 3, nullptr, "abc", false },
		{ "abc", 3, nullptr, "abc", true },
		{ "\"a\"b\"c\"", 3, nullptr, "abc", false },
		{ "ab\"", 2, nullptr, "ab", false },
		{ "abc", 0, nullptr, "", false },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.pszText ? c.pszText : "(null)");
		char out[VRL_TEXT_SIZE];
		memset(out, 'Z', sizeof(out));
		EXPECT_EQ(c.bWhole, VrlCopyQuotable(out, c.pszText, c.iMaxLen, c.pszAlsoDrop));
		EXPECT_STREQ(c.pszOut, out);
	}
}

TEST(QuotedLineTest, LineKeepsTheWholeTextInsideOnePairOfQuotes)
{
	const std::string head = "kick #7 ";
	const std::string fill(200, 'x');
	struct
	{
		const char* pszName;
		std::string strText;
		VrlLineEnd eEnd;
		std::string strLine;
		bool bWhole;
	} cases[] = {
		{ "plain", "cheater", VRL_END_BY_RULE, "kick #7 \"cheater\"", true },
		{ "own line end", "cheater", VRL_END_OWN, "kick #7 \"cheater\"\n", true },
		{ "semicolon stays inside", "a;quit", VRL_END_BY_RULE, "kick #7 \"a;quit\"", true },
		{ "quote, CR, LF left out", "a\";quit\r\nsay \"x", VRL_END_BY_RULE, "kick #7 \"a;quitsay x\"", false },
		{ "empty", "", VRL_END_BY_RULE, "kick #7 \"\"", true },
		{ "percent signs", "%s%n", VRL_END_BY_RULE, "kick #7 \"%s%n\"", true },
		// The cut falls before the closing quote: 125 characters to it when
		// the line end is appended, 126 and the "\n" when the line has its own.
		{ "cut, line end by rule", fill, VRL_END_BY_RULE, head + "\"" + fill.substr(0, 125 - 10) + "\"", false },
		{ "cut, own line end", fill, VRL_END_OWN, head + "\"" + fill.substr(0, 126 - 10) + "\"\n", false },
		{ "just fits", fill.substr(0, 115), VRL_END_BY_RULE, head + "\"" + fill.substr(0, 115) + "\"", true },
		{ "one over", fill.substr(0, 116), VRL_END_BY_RULE, head + "\"" + fill.substr(0, 115) + "\"", false },
		{ "left-out characters take no room", "\"" + fill.substr(0, 115) + "\"", VRL_END_BY_RULE,
			head + "\"" + fill.substr(0, 115) + "\"", false },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.pszName);
		char line[VRL_TEXT_SIZE];
		EXPECT_EQ(c.bWhole, VrlQuotedLine(line, c.strText.c_str(), c.eEnd, "kick #%d ", 7));
		EXPECT_EQ(c.strLine, std::string(line));
	}
}

TEST(QuotedLineTest, HeadWithoutRoomForTheQuotesGivesNoLine)
{
	char line[VRL_TEXT_SIZE];
	const std::string head(124, 'h');
	EXPECT_FALSE(VrlQuotedLine(line, "x", VRL_END_BY_RULE, "%s", head.c_str()));
	EXPECT_STREQ("", line);
	// With room for the quotes alone, the text is cut away whole.
	EXPECT_FALSE(VrlQuotedLine(line, "x", VRL_END_BY_RULE, "%s", head.substr(0, 123).c_str()));
	EXPECT_EQ(head.substr(0, 123) + "\"\"", std::string(line));
	EXPECT_TRUE(VrlQuotedLine(line, "x", VRL_END_OWN, "%s", head.substr(0, 122).c_str()));
	EXPECT_EQ(head.substr(0, 122) + "\"x\"\n", std::string(line));
	// No text reads as an empty one.
	EXPECT_TRUE(VrlQuotedLine(line, nullptr, VRL_END_BY_RULE, "say "));
	EXPECT_STREQ("say \"\"", line);
}

} // namespace
