// The small C runtime of the Windows libraries, held against the C library
// of the machine the test runs on (glibc), case by case. Only the C locale
// counts: the runtime has no other.

#include "CrtName.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <ctype.h>

#include <string>
#include <vector>

extern "C" {
// Each test gives the same input to a vrl_crt_ function and to its counterpart in the host's C
// library, and expects the same outcome. The expected values are therefore mostly not written
// down: the host computes them during the run. Functions that write get separate buffers with
// equal contents, which are compared whole, so a stray write shows as well. Inputs stay where the
// C standard defines the result, or where the host's answer is the one wanted.
void* vrl_crt_memcpy(void* dst, const void* src, size_t n);
void* vrl_crt_memmove(void* dst, const void* src, size_t n);
void* vrl_crt_memset(void* dst, int c, size_t n);
int vrl_crt_memcmp(const void* a, const void* b, size_t n);
size_t vrl_crt_strlen(const char* s);
int vrl_crt_strcmp(const char* a, const char* b);
int vrl_crt_strncmp(const char* a, const char* b, size_t n);
char* vrl_crt_strchr(const char* s, int c);
char* vrl_crt_strpbrk(const char* s, const char* accept);
size_t vrl_crt_wcslen(const wchar_t* s);
int vrl_crt_isspace(int c);
int vrl_crt_isupper(int c);
int vrl_crt_islower(int c);
int vrl_crt_tolower(int c);
int vrl_crt_atoi(const char* s);
void vrl_crt_qsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*));
void* vrl_crt_bsearch(const void* key, const void* base, size_t count, size_t size, int (*compare)(const void*, const void*));
// Points to the runtime's own errno, which is separate from the host's, so tests clear and compare
// the two side by side.
int* vrl_crt__errno();
struct lconv* vrl_crt_localeconv();
size_t vrl_crt_mbrtowc(wchar_t* pwc, const char* s, size_t n, mbstate_t* ps);
size_t vrl_crt_wcrtomb(char* s, wchar_t wc, mbstate_t* ps);
}

namespace
{
// Reduces a result to -1, 0 or 1, so that -31 from one library and -1 from the other count as
// equal.
int Sign(int v)
{
	return (v > 0) - (v < 0);
}

// Copies between places of one buffer, every overlap both ways.
TEST(CrtCompare, CopiesMoveAndFillLikeTheCLibrary)
{
	const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
	const size_t size = text.size();
	for (size_t n = 0; n <= 20; n += 5)
	{
		for (size_t from = 0; from + n <= size; from += 3)
		{
			// With n 10, from 3 and to 8, the source bytes 8 to 12 are also destination bytes; a
			// plain forward copy would overwrite them before reading them.
			for (size_t to = 0; to + n <= size; to += 4)
			{
				std::string ours = text;
				std::string theirs = text;
				EXPECT_EQ(vrl_crt_memmove(&ours[to], &ours[from], n), &ours[to]);
				memmove(&theirs[to], &theirs[from], n);
				EXPECT_EQ(ours, theirs) << "memmove " << n << " bytes from " << from << " to " << to;
			}
		}
		// The dots around the copied range reveal a write outside it. The longest copy ends at 3 +
		// 20 = 23, well inside the 36 bytes.
		std::string ours(size, '.');
		std::string theirs(size, '.');
		EXPECT_EQ(vrl_crt_memcpy(&ours[3], text.data(), n), &ours[3]);
		memcpy(&theirs[3], text.data(), n);
		EXPECT_EQ(ours, theirs) << "memcpy " << n;
		// The fill value is converted to unsigned char.
		for (int c : { 0, int('x'), 0xff, 0x1ab, -1 })
		{
			// 0x1ab fills with 0xab and -1 with 0xff. The buffers keep what earlier steps wrote,
			// which is the same in both.
			EXPECT_EQ(vrl_crt_memset(&ours[2], c, n), &ours[2]);
			memset(&theirs[2], c, n);
			EXPECT_EQ(ours, theirs) << "memset " << c << " x " << n;
		}
	}
}

struct CompareCase
{
	const char* a;
	const char* b;
	// The limit for strncmp alone: "abc" and "abd" with 2 are equal there, while strcmp still
	// tells them apart.
	size_t n;
};

// Bytes compare as unsigned char; only the sign of a result is fixed.
const CompareCase COMPARE_CASES[] = {
	{ "", "", 0 },
	{ "", "", 4 },
	{ "a", "", 2 },
	{ "", "a", 2 },
	{ "abc", "abc", 4 },
	{ "abc", "abd", 4 },
	{ "abd", "abc", 4 },
	{ "abc", "abcd", 5 },
	{ "abcd", "abc", 5 },
	{ "abc", "abd", 2 },
	{ "Abc", "abc", 4 },
	{ "\x80", "\x7f", 2 },
	{ "\x7f", "\xff", 2 },
	{ "vrl_wh", "vrl_whx", 6 },
	{ "gl_monolights", "gl_picmip", 40 },
};

TEST(CrtCompare, ComparesAndMeasuresLikeTheCLibrary)
{
	for (const CompareCase& c : COMPARE_CASES)
	{
		SCOPED_TRACE(std::string("\"") + c.a + "\" / \"" + c.b + "\" n=" + std::to_string(c.n));
		EXPECT_EQ(Sign(vrl_crt_strcmp(c.a, c.b)), Sign(strcmp(c.a, c.b)));
		EXPECT_EQ(Sign(vrl_crt_strncmp(c.a, c.b, c.n)), Sign(strncmp(c.a, c.b, c.n)));
		// The shorter length plus its terminator keeps memcmp inside both strings. For "abc" and
		// "abcd" that is 4 bytes, and the zero against 'd' decides.
		size_t bytes = std::min(strlen(c.a), strlen(c.b)) + 1;
		EXPECT_EQ(Sign(vrl_crt_memcmp(c.a, c.b, bytes)), Sign(memcmp(c.a, c.b, bytes)));
		EXPECT_EQ(vrl_crt_strlen(c.a), strlen(c.a));
	}
	// Both characters of the last string have a zero low byte, so a count that looked at single
	// bytes would stop too early.
	const wchar_t* wide[] = { L"", L"a", L"vorlin", L"\x100\x2000" };
	for (const wchar_t* w : wide)
		EXPECT_EQ(vrl_crt_wcslen(w), wcslen(w));
}

TEST(CrtCompare, SearchesCharactersLikeTheCLibrary)
{
	// 'k' + 256 becomes 'k' again when converted to char, so it finds the first character. Results
	// are compared as pointers, so the position must match and not just the character.
	const char* text = "kick #12 \"a;b\"\r\n";
	// The terminating zero is found too; a byte above 0x7f is a character.
	for (int c : std::initializer_list<int>{ 'k', '#', '"', ';', '\n', 'z', '\0', 0x80, 'k' + 256 })
		EXPECT_EQ(vrl_crt_strchr(text, c), strchr(text, c)) << c;
	// The earliest match in the text counts, whatever the order within the set; an empty set
	// matches nothing and gives null.
	const char* sets[] = { "\";\r\n", ";", "xyz", "", "k", "\n" };
	for (const char* set : sets)
		EXPECT_EQ(vrl_crt_strpbrk(text, set), strpbrk(text, set)) << set;
	EXPECT_EQ(vrl_crt_strpbrk("", ";"), strpbrk("", ";"));
}

TEST(CrtCompare, ClassifiesEveryByteLikeTheCLocale)
{
	// -1 is EOF; with 0 to 255 these are the values the host's ctype functions accept.
	for (int c = -1; c <= 255; c++)
	{
		SCOPED_TRACE(c);
		// The standard fixes only zero or nonzero for the classifiers, so the exact values are not
		// compared; tolower's result is.
		EXPECT_EQ(vrl_crt_isspace(c) != 0, isspace(c) != 0);
		EXPECT_EQ(vrl_crt_isupper(c) != 0, isupper(c) != 0);
		EXPECT_EQ(vrl_crt_islower(c) != 0, islower(c) != 0);
		EXPECT_EQ(vrl_crt_tolower(c), tolower(c));
	}
}

TEST(CrtCompare, ReadsNumbersLikeAtoi)
{
	// The two extremes of int are the largest inputs, as atoi is undefined beyond them. "- 5" and
	// "+-3" read as 0, and "3.9" as 3. The last literal is split because "\x805" would take the 5
	// into the escape.
	const char* cases[] = {
		"", "0", "42", "-17", "+5", "  \t\n\v\f\r 9", "12abc", "abc", "- 5", "+-3", "--3",
		"00012", "2147483647", "-2147483648", "1728\r\n", "1729\n", "3.9", " +0", "\x80" "5",
	};
	for (const char* c : cases)
		EXPECT_EQ(vrl_crt_atoi(c), atoi(c)) << "\"" << c << "\"";
}

int CompareInts(const void* a, const void* b)
{
	int x = *static_cast<const int*>(a);
	int y = *static_cast<const int*>(b);
	// Avoids x - y, which can overflow for values far apart.
	return (x > y) - (x < y);
}

// A record like the cvar check's table entry: a name field first.
struct NamedRecord
{
	char szName[40];
	int iValue;
};

int CompareNames(const void* a, const void* b)
{
	return strcmp(static_cast<const NamedRecord*>(a)->szName, static_cast<const NamedRecord*>(b)->szName);
}

TEST(CrtCompare, SortsLikeQsort)
{
	std::vector<std::vector<int>> cases = { {}, { 7 }, { 2, 1 }, { 1, 2 }, { 3, 3, 3 }, { 5, -1, 4, -1, 0 } };
	std::vector<int> ascending;
	std::vector<int> descending;
	std::vector<int> mixed;
	unsigned int seed = 12345;
	for (int i = 0; i < 257; i++)
	{
		ascending.push_back(i);
		descending.push_back(-i);
		// Unsigned arithmetic wraps, so the fixed seed gives the same sequence on every run.
		seed = seed * 1103515245u + 12345u;
		// The shift leaves 0 to 4095, the remainder 0 to 49, and the result lies in -25 to 24: 257
		// numbers out of 50 values must repeat.
		mixed.push_back(static_cast<int>(seed >> 20) % 50 - 25); // many repeats
	}
	cases.push_back(ascending);
	cases.push_back(descending);
	cases.push_back(mixed);
	for (const std::vector<int>& c : cases)
	{
		std::vector<int> ours = c;
		std::vector<int> theirs = c;
		// Ours is called for the empty vector too, where data() may be null.
		vrl_crt_qsort(ours.data(), ours.size(), sizeof(int), CompareInts);
		if (!theirs.empty()) // the C library's qsort wants an array, even of none
			qsort(theirs.data(), theirs.size(), sizeof(int), CompareInts);
		EXPECT_EQ(ours, theirs) << c.size() << " elements";
	}

	// Records of 44 bytes move whole.
	const char* names[] = { "gl_picmip", "cl_minmodels", "ex_interp", "gl_monolights", "r_fullbright", "fps_max", "cl_bob" };
	std::vector<NamedRecord> records;
	for (int i = 0; i < 7; i++)
	{
		NamedRecord r = {};
		// The record starts zeroed and at most 39 characters are copied, so the name stays
		// terminated.
		strncpy(r.szName, names[i], sizeof(r.szName) - 1);
		r.iValue = i;
		records.push_back(r);
	}
	std::vector<NamedRecord> ours = records;
	std::vector<NamedRecord> theirs = records;
	vrl_crt_qsort(ours.data(), ours.size(), sizeof(NamedRecord), CompareNames);
	qsort(theirs.data(), theirs.size(), sizeof(NamedRecord), CompareNames);
	for (size_t i = 0; i < records.size(); i++)
	{
		EXPECT_STREQ(ours[i].szName, theirs[i].szName) << i;
		// The names are all different, so only one order is right and the values can be compared
		// although qsort is not stable. "cl_bob" must come first and still carry its 6.
		EXPECT_EQ(ours[i].iValue, theirs[i].iValue) << i;
	}
}

TEST(CrtCompare, FindsLikeBsearch)
{
	// No value appears twice, so a key has one possible match and the returned addresses can be
	// compared.
	const int sorted[] = { -40, -3, 0, 7, 8, 100, 1728 };
	// Searches every prefix, even or odd in length, and the empty one. The key 100 at index 5 is
	// found only from a count of 6 on.
	for (size_t count = 0; count <= 7; count++)
	{
		for (int key : { -41, -40, -3, -2, 0, 7, 8, 9, 100, 1728, 1729 })
		{
			const void* ours = vrl_crt_bsearch(&key, sorted, count, sizeof(int), CompareInts);
			const void* theirs = bsearch(&key, sorted, count, sizeof(int), CompareInts);
			EXPECT_EQ(ours, theirs) << "key " << key << " in " << count;
		}
	}
}

TEST(CrtCompare, HasTheCLocaleOfTheCLibrary)
{
	// The host's locale can be changed, so it is set to the one the runtime is compared with.
	setlocale(LC_ALL, "C");
	const struct lconv* theirs = localeconv();
	const struct lconv* ours = vrl_crt_localeconv();
	EXPECT_STREQ(ours->decimal_point, theirs->decimal_point);
	EXPECT_STREQ(ours->thousands_sep, theirs->thousands_sep);
	EXPECT_STREQ(ours->grouping, theirs->grouping);
	EXPECT_EQ(ours->int_frac_digits, theirs->int_frac_digits);
	EXPECT_EQ(ours->p_sign_posn, theirs->p_sign_posn);
}

TEST(CrtCompare, ConvertsWideCharactersLikeTheCLocale)
{
	setlocale(LC_ALL, "C");
	for (int b = 0; b <= 255; b++)
	{
		SCOPED_TRACE(b);
		char byte = static_cast<char>(b);
		// A fresh state for each byte keeps anything left by one conversion from reaching the
		// next.
		mbstate_t state = {};
		// Both outputs start as '?', so a function that writes nothing on failure can be told from
		// one that does.
		wchar_t ourWide = L'?';
		wchar_t theirWide = L'?';
		*vrl_crt__errno() = 0;
		// Success need not clear errno, so both are zeroed before each pair of calls.
		errno = 0;
		size_t ours = vrl_crt_mbrtowc(&ourWide, &byte, 1, &state);
		size_t theirs = mbrtowc(&theirWide, &byte, 1, &state);
		EXPECT_EQ(ours, theirs);
		EXPECT_EQ(ourWide, theirWide);
		EXPECT_EQ(*vrl_crt__errno(), errno);

		char ourByte = '?';
		char theirByte = '?';
		*vrl_crt__errno() = 0;
		errno = 0;
		ours = vrl_crt_wcrtomb(&ourByte, static_cast<wchar_t>(b), &state);
		theirs = wcrtomb(&theirByte, static_cast<wchar_t>(b), &state);
		EXPECT_EQ(ours, theirs);
		EXPECT_EQ(ourByte, theirByte);
		EXPECT_EQ(*vrl_crt__errno(), errno);
	}
	mbstate_t state = {};
	wchar_t wide = L'?';
	// With no bytes to read the conversion is incomplete, which is reported as (size_t)-2 and not
	// as an error.
	EXPECT_EQ(vrl_crt_mbrtowc(&wide, "a", 0, &state), mbrtowc(&wide, "a", 0, &state));
	// A null source asks only about the state; the other arguments do not matter.
	EXPECT_EQ(vrl_crt_mbrtowc(nullptr, nullptr, 1, &state), mbrtowc(nullptr, nullptr, 1, &state));
	EXPECT_EQ(vrl_crt_wcrtomb(nullptr, L'a', &state), wcrtomb(nullptr, L'a', &state));
	char byte = '?';
	// 0x2000 does not fit in one byte of the C locale, so this compares how the two report a
	// character they cannot convert.
	EXPECT_EQ(vrl_crt_wcrtomb(&byte, static_cast<wchar_t>(0x2000), &state), wcrtomb(&byte, static_cast<wchar_t>(0x2000), &state));
}
} // namespace
