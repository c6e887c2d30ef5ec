#ifndef VRL_QUOTEDLINE_H
#define VRL_QUOTEDLINE_H

// Server command lines that carry outside text (a kick or ban reason, a
// variable's value) as one quoted word. The engine's tokenizer has no
// escape: a '"' would close the quotes early and let a ';' start another
// command, and a CR or LF always starts one. A ';' inside intact quotes is
// plain text.

#include "FormatCheck.h"

// How the line that goes to ServerCommand ends. ServerCommand keeps a text
// of up to 125 characters whole and appends the line end; of 126 or 127 it
// replaces the last character.
enum VrlLineEnd
{
	VRL_END_BY_RULE, // ServerCommand appends it: the line keeps to 125 characters
	VRL_END_OWN,     // "\n" after the closing quote, which alone the rule may replace
};

// Copies text into out, leaving out '"', CR, LF and every character of
// alsoDrop (null: none), and keeping at most maxLen characters; out holds
// maxLen + 1 bytes. Returns true when all of text went in.
bool VrlCopyQuotable(char* out, const char* text, int maxLen, const char* alsoDrop);

// Builds into line (VRL_TEXT_SIZE bytes) the head, formatted from headFmt,
// then text in double quotes, then the line end as end says. The text is
// copied by VrlCopyQuotable and cut so that its closing quote survives
// ServerCommand. A head without room for the quotes gives an empty line.
// Returns true when all of text went in.
VRL_PRINTF(4, 5) bool VrlQuotedLine(char* line, const char* text, VrlLineEnd end, const char* headFmt, ...);

#endif
