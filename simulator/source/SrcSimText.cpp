#include "SrcSimText.h"

#include "GoldSrcSim.h"

std::vector<std::string> SrcSplitCommands(const std::string& text)
{
	return CGoldSrcSim::SplitCommands(text);
}

std::string SrcRenderClientText(const std::string& text)
{
	return CGoldSrcSim::RenderTextMessage(std::vector<std::string>{text});
}
