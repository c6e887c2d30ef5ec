// The C locale, errno and the conversions between bytes and wide
// characters. The locale is "C" and stays so: one byte per character,
// ASCII only, as the C library's "C" locale does it.

#include "CrtName.h"

#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <wchar.h>

// MinGW's headers declare these functions as imports from the C runtime
// DLL; here they are defined instead.
#pragma GCC diagnostic ignored "-Wattributes"

namespace
{
int g_iErrno;

char g_szDecimalPoint[] = ".";
char g_szEmpty[] = "";

// Built at compile time: the locale holds before any constructor has run.
constexpr struct lconv MakeCLocale()
{
	struct lconv l = {};
	l.decimal_point = g_szDecimalPoint;
	l.thousands_sep = g_szEmpty;
	l.grouping = g_szEmpty;
	l.int_curr_symbol = g_szEmpty;
	l.currency_symbol = g_szEmpty;
	l.mon_decimal_point = g_szEmpty;
	l.mon_thousands_sep = g_szEmpty;
	l.mon_grouping = g_szEmpty;
	l.positive_sign = g_szEmpty;
	l.negative_sign = g_szEmpty;
	l.int_frac_digits = CHAR_MAX;
	l.frac_digits = CHAR_MAX;
	l.p_cs_precedes = CHAR_MAX;
	l.p_sep_by_space = CHAR_MAX;
	l.n_cs_precedes = CHAR_MAX;
	l.n_sep_by_space = CHAR_MAX;
	l.p_sign_posn = CHAR_MAX;
	l.n_sign_posn = CHAR_MAX;
	return l;
}

struct lconv g_CLocale = MakeCLocale();

const size_t CONVERSION_FAILED = static_cast<size_t>(-1);
const size_t CONVERSION_INCOMPLETE = static_cast<size_t>(-2);
} // namespace

extern "C" {

// One thread, the host's main thread, calls the library: one errno.
int* VRL_CRT(_errno)()
{
	return &g_iErrno;
}

char* VRL_CRT(strerror)(int)
{
	static char text[] = "Unknown error";
	return text;
}

struct lconv* VRL_CRT(localeconv)()
{
	return &g_CLocale;
}

size_t VRL_CRT(mbrtowc)(wchar_t* pwc, const char* s, size_t n, mbstate_t*)
{
	if (!s)
		return 0;
	if (n == 0)
		return CONVERSION_INCOMPLETE;
	unsigned char c = static_cast<unsigned char>(*s);
	if (c > 0x7f)
	{
		g_iErrno = EILSEQ;
		return CONVERSION_FAILED;
	}
	if (pwc)
		*pwc = static_cast<wchar_t>(c);
	return c ? 1 : 0;
}

size_t VRL_CRT(wcrtomb)(char* s, wchar_t wc, mbstate_t*)
{
	if (!s)
		return 1;
	if (static_cast<unsigned long>(wc) > 0x7f)
	{
		g_iErrno = EILSEQ;
		return CONVERSION_FAILED;
	}
	*s = static_cast<char>(wc);
	return 1;
}

} // extern "C"
