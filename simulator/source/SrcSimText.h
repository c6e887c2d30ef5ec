#ifndef VRL_SRCSIMTEXT_H
#define VRL_SRCSIMTEXT_H

// The engines share the console's command splitting and the way a client
// shows a text; the GoldSrc simulator holds both.

#include <string>
#include <vector>

// ";" outside quotes and line ends separate commands.
std::vector<std::string> SrcSplitCommands(const std::string& text);
// A text as a client shows it: "#key" as "<loc:#key>", a % sequence as "<fmt:%x>".
std::string SrcRenderClientText(const std::string& text);

#endif
