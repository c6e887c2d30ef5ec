/*
 * Passes command splitting on to the GoldSrc simulator and renders chat text, marking localisation
 * keys.
 */
#include "SrcSimText.h"

#include "GoldSrcSim.h"

std::vector<std::string> SrcSplitCommands(const std::string& text)
{
	return CGoldSrcSim::SplitCommands(text);
}

std::string SrcRenderChatText(const std::string& text, int chatFlag)
{
	if (chatFlag == 0 && !text.empty() && text[0] == '#')
		return "<loc:" + text + ">";
	return text;
}
