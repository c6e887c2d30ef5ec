#ifndef VRL_SRCSIMTEXT_H
#define VRL_SRCSIMTEXT_H

// The engines share the console's command splitting; the GoldSrc simulator
// holds it. A Source client shows chat its own way.

#include <string>
#include <vector>

// ";" outside quotes and line ends separate commands.
std::vector<std::string> SrcSplitCommands(const std::string& text);
// A chat message (user message 3) as the Source client shows it: the text
// goes in as the one argument of "%s", so no % sequence in it is read;
// without the chat flag a text beginning with '#' is looked up as a
// localisation key, shown as "<loc:#key>".
std::string SrcRenderChatText(const std::string& text, int chatFlag);

#endif
