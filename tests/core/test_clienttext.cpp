// Reading outside text: control characters kept out of lines, numbers read
// into floats without an undefined conversion.

#include "ClientText.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string>

TEST(ClientText, ControlCharactersBecomeBlanks)
{
	// In these rows one control byte gives one blank: two line feeds become two blanks, and of an
	// escape sequence just the escape byte goes while [2J stays as text.
	struct Case
	{
		const char* pszIn;
		const char* pszOut;
	} cases[] = {
		{ "plain 1.0", "plain 1.0" },
		{ "1\n\n[ADMIN] go", "1  [ADMIN] go" },
		{ "a\rb\tc\x1b[2J\x7f", "a b c [2J " },
		{ "\x01\x1f", "  " },
		{ "caf\xc3\xa9", "caf\xc3\xa9" }, // UTF-8 stays
		{ "", "" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszIn);
		char out[128];
		VrlCopyPrintable(out, sizeof(out), c.pszIn);
		EXPECT_STREQ(out, c.pszOut);
	}
	// Four bytes hold three characters and the terminator, so abcdef is cut to abc.
	char out[4];
	VrlCopyPrintable(out, sizeof(out), "abcdef");
	EXPECT_STREQ(out, "abc");
	VrlCopyPrintable(out, sizeof(out), nullptr);
	EXPECT_STREQ(out, "");
}

TEST(ClientText, NumbersBeyondTheFloatRangeBecomeInfinities)
{
	// 1e39 fits a double but not a float, 1e400 fits neither; both must arrive as infinity.
	struct Case
	{
		const char* pszText;
		float flValue;
	} cases[] = {
		{ "0.1", 0.1f },
		{ "1.5abc", 1.5f },
		{ "abc", 0.0f },
		{ "1e30", 1e30f },
		{ "1e39", INFINITY },
		{ "-1e39", -INFINITY },
		{ "1e400", INFINITY },
		{ "inf", INFINITY },
		{ "3.4e38", 3.4e38f },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.pszText);
		EXPECT_EQ(VrlReadFloat(c.pszText), c.flValue);
	}
	// NaN is unequal to itself, so it cannot be a row of the table above.
	EXPECT_TRUE(isnan(VrlReadFloat("nan")));
	EXPECT_EQ(VrlReadFloat(nullptr), 0.0f);
}
