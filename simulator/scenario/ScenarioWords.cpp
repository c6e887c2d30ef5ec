/*
 * Cuts one line of scenario text into words and hands them out as checked values.
 * SplitScenarioLine undoes quotes and escapes while it fills a vector; a CWordReader then walks
 * that vector by index, with Int, Float and Vector all drawing on Word. The reader keeps its first
 * error, and from then on its reads return false, so a caller can chain reads and look at Error
 * once. It holds the vector by reference, so the words must outlive it.
 */
#include "ScenarioWords.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
std::string Quoted(const std::string& text)
{
	// Messages show scenario text as it is, but never a huge word.
	if (text.size() > 40)
		return "\"" + text.substr(0, 40) + "...\"";
	return "\"" + text + "\"";
}

int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// The escape that starts at line[*i] (a backslash): its byte in *out, *i on
// its last character. False with *error set for an unknown or bad one.
bool ReadEscape(const std::string& line, size_t* i, char* out, std::string* error)
{
	size_t at = *i + 1;
	// A '\r' in last place is the tail of a CRLF line end, so a backslash before it counts as
	// ending the line too.
	if (at >= line.size() || (line[at] == '\r' && at + 1 == line.size()))
	{
		*error = "a backslash ends the line (escapes: \\\" \\\\ \\n \\r \\t \\xHH)";
		return false;
	}
	char c = line[at];
	*i = at;
	switch (c)
	{
	case '"': *out = '"'; return true;
	case '\\': *out = '\\'; return true;
	case 'n': *out = '\n'; return true;
	case 'r': *out = '\r'; return true;
	case 't': *out = '\t'; return true;
	case 'x':
	{
		// A digit past the end of the line reads as -1, like a wrong one. For \x41 the digits are
		// 4 and 1, giving 4 * 16 + 1 = 65, 'A'.
		int high = at + 1 < line.size() ? HexDigit(line[at + 1]) : -1;
		int low = at + 2 < line.size() ? HexDigit(line[at + 2]) : -1;
		if (high < 0 || low < 0)
		{
			*error = "\\x needs two hexadecimal digits";
			return false;
		}
		if (high == 0 && low == 0)
		{
			*error = "\\x00: a word cannot hold a NUL byte";
			return false;
		}
		*out = static_cast<char>(high * 16 + low);
		*i = at + 2;
		return true;
	}
	default:
		break;
	}
	unsigned char shown = static_cast<unsigned char>(c);
	std::string escape = shown > 32 && shown < 127 ? std::string("\\") + c : "\\ and byte " + std::to_string(shown);
	*error = "unknown escape " + escape + " (escapes: \\\" \\\\ \\n \\r \\t \\xHH)";
	return false;
}

std::string NumberText(double value)
{
	char text[64];
	snprintf(text, sizeof(text), "%g", value);
	return text;
}
} // namespace

// On failure words may already hold what was cut before the bad character, so go by the result
// alone.
bool SplitScenarioLine(const std::string& line, std::vector<std::string>* words, std::string* error)
{
	words->clear();
	if (line.size() > SCENARIO_MAX_LINE)
	{
		*error = "line too long (more than " + std::to_string(SCENARIO_MAX_LINE) + " characters)";
		return false;
	}
	std::string word;
	bool inWord = false;
	bool quoted = false;
	for (size_t i = 0; i < line.size(); i++)
	{
		unsigned char c = static_cast<unsigned char>(line[i]);
		if (c == '\r' && i + 1 == line.size())
			break;
		if ((c < 32 && c != '\t') || c == 127)
		{
			*error = "control character " + std::to_string(c) + " in the line";
			return false;
		}
		// Comes before the quote check, so \" inside quotes does not close them. ReadEscape leaves
		// i on the escape's last character, and the loop's i++ steps past it.
		if (c == '\\')
		{
			char byte = 0;
			if (!ReadEscape(line, &i, &byte, error))
				return false;
			word += byte;
			inWord = true;
			continue;
		}
		// Blanks and '#' are plain text here. A closing quote leaves inWord set, so a"b c"d is the
		// single word ab cd.
		if (quoted)
		{
			if (c == '"')
				quoted = false;
			else
				word += static_cast<char>(c);
			continue;
		}
		if (c == ' ' || c == '\t')
		{
			if (inWord)
				words->push_back(word);
			word.clear();
			inWord = false;
			continue;
		}
		if (c == '#' && !inWord)
			break;
		inWord = true;
		if (c == '"')
			quoted = true;
		else
			word += static_cast<char>(c);
	}
	if (quoted)
	{
		*error = "unclosed quote";
		return false;
	}
	if (inWord)
		words->push_back(word);
	return true;
}

bool ReadScenarioInt(const std::string& word, int* value)
{
	if (word.empty() || word.size() > 12)
		return false;
	char* end = nullptr;
	errno = 0;
	long number = strtol(word.c_str(), &end, 10);
	// The end check refuses "12x". Where long has 64 bits, 3000000000 passes strtol and only the
	// int bounds stop it.
	if (errno != 0 || *end != '\0' || number < INT_MIN || number > INT_MAX)
		return false;
	*value = static_cast<int>(number);
	return true;
}

bool ReadScenarioFloat(const std::string& word, float* value)
{
	if (word.empty() || word.size() > 32)
		return false;
	// Plain decimal numbers only: no "inf", "nan" or hexadecimal.
	for (char c : word)
		if (!(isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
			return false;
	char* end = nullptr;
	errno = 0;
	double number = strtod(word.c_str(), &end);
	// The 1e9 limit also keeps the value inside a float's range for the cast below.
	if (errno != 0 || *end != '\0' || !isfinite(number) || fabs(number) > 1e9)
		return false;
	*value = static_cast<float>(number);
	return true;
}

bool ReadScenarioPoint(const std::string& word, float* out)
{
	size_t first = word.find(',');
	// Without a first comma, first + 1 would wrap round to 0, so npos is passed on instead. For
	// "1,2.5,-3" the commas are at 1 and 5, and the middle part has 5 - 1 - 1 = 3 characters.
	size_t second = first == std::string::npos ? first : word.find(',', first + 1);
	if (second == std::string::npos || word.find(',', second + 1) != std::string::npos)
		return false;
	return ReadScenarioFloat(word.substr(0, first), &out[0])
		&& ReadScenarioFloat(word.substr(first + 1, second - first - 1), &out[1])
		&& ReadScenarioFloat(word.substr(second + 1), &out[2]);
}

CWordReader::CWordReader(const std::vector<std::string>& words, size_t first, const std::string& directive)
	: m_Words(words), m_iNext(first), m_strDirective(directive)
{
}

const std::string& CWordReader::Peek() const
{
	// Static, because the result is a reference that must outlive the call. An empty word looks
	// the same as the end; AtEnd tells them apart.
	static const std::string s_Empty;
	return AtEnd() ? s_Empty : m_Words[m_iNext];
}

void CWordReader::Fail(const std::string& message)
{
	// The first problem of a line is the one reported.
	if (m_strError.empty())
		m_strError = m_strDirective + ": " + message;
}

bool CWordReader::Word(std::string* out, const char* what)
{
	if (Failed())
		return false;
	if (AtEnd())
	{
		Fail(std::string("missing ") + what);
		return false;
	}
	*out = m_Words[m_iNext++];
	return true;
}

// Both bounds are allowed values. *out is written only after every check has passed, so a default
// put there survives a failure.
bool CWordReader::Int(int* out, const char* what, int min, int max)
{
	std::string word;
	if (!Word(&word, what))
		return false;
	int value = 0;
	if (!ReadScenarioInt(word, &value))
	{
		Fail(std::string(what) + " " + Quoted(word) + " is not a whole number");
		return false;
	}
	if (value < min || value > max)
	{
		Fail(std::string(what) + " " + word + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
		return false;
	}
	*out = value;
	return true;
}

bool CWordReader::Float(float* out, const char* what, float min, float max)
{
	std::string word;
	if (!Word(&word, what))
		return false;
	float value = 0.0f;
	if (!ReadScenarioFloat(word, &value))
	{
		Fail(std::string(what) + " " + Quoted(word) + " is not a number");
		return false;
	}
	if (value < min || value > max)
	{
		Fail(std::string(what) + " " + word + " is out of range (" + NumberText(min) + " to " + NumberText(max) + ")");
		return false;
	}
	*out = value;
	return true;
}

bool CWordReader::Vector(float* out, const char* what)
{
	static const char* const s_Axes[3] = { "x", "y", "z" };
	for (int k = 0; k < 3; k++)
	{
		// The axis joins the name for messages. A failure at y leaves x already written.
		std::string name = std::string(what) + " " + s_Axes[k];
		if (!Float(&out[k], name.c_str(), -1e6f, 1e6f))
			return false;
	}
	return true;
}

bool CWordReader::Accept(const char* keyword)
{
	// A mismatch sets no error, so a caller can try one keyword after another.
	if (Failed() || AtEnd() || m_Words[m_iNext] != keyword)
		return false;
	m_iNext++;
	return true;
}

bool CWordReader::End()
{
	if (Failed())
		return false;
	if (!AtEnd())
	{
		Fail("unexpected " + Quoted(m_Words[m_iNext]));
		return false;
	}
	return true;
}
