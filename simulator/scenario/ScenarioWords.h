#ifndef VRL_SCENARIOWORDS_H
#define VRL_SCENARIOWORDS_H

// The words of one scenario line and a reader that takes them one by one,
// checking each and naming what was wrong.

#include <string>
#include <vector>

enum
{
	SCENARIO_MAX_LINE = 4096,
};

// Splits a line into words: blanks and tabs separate them, double quotes
// group (they may stand anywhere in a word and are dropped), '#' at the
// start of a word begins a comment. A backslash escapes, in quotes or not:
// \" a double quote, \\ a backslash, \n \r \t, \xHH any byte but NUL.
// False with *error set for an unclosed quote, a bad escape, a control
// character or an over-long line.
bool SplitScenarioLine(const std::string& line, std::vector<std::string>* words, std::string* error);

// "12" -> 12 (whole word, no sign games, fits an int); "0.5" -> 0.5 (finite).
bool ReadScenarioInt(const std::string& word, int* value);
bool ReadScenarioFloat(const std::string& word, float* value);

class CWordReader
{
public:
	// directive names the line's directive in messages.
	CWordReader(const std::vector<std::string>& words, size_t first, const std::string& directive);

	bool AtEnd() const { return m_iNext >= m_Words.size(); }
	const std::string& Peek() const;
	// Takes the next word; false (and the error) when there is none.
	bool Word(std::string* out, const char* what);
	bool Int(int* out, const char* what, int min, int max);
	bool Float(float* out, const char* what, float min, float max);
	bool Vector(float* out, const char* what); // three numbers
	// The next word matches (and is taken).
	bool Accept(const char* keyword);
	// Nothing may follow; false with the error otherwise.
	bool End();
	void Fail(const std::string& message);

	bool Failed() const { return !m_strError.empty(); }
	const std::string& Error() const { return m_strError; }

private:
	const std::vector<std::string>& m_Words;
	size_t m_iNext;
	std::string m_strDirective;
	std::string m_strError;
};

// "1,2.5,-3" -> three numbers.
bool ReadScenarioPoint(const std::string& word, float* out);

#endif
