// vorlin_src under the real Metamod:Source, installed in a server tree as
// an admin lays it out: addons/metamod.vdf names its loader, which the
// engine loads as a server plugin before the game's GameInit; the core
// loads its plugin list at GameInit and at each map end.

#include "SrcFixture.h"

#include <stdlib.h>

namespace
{

class SrcRealMetamodTest : public CSrcTest
{
protected:
	void SetUp() override
	{
		if (!*VRL_REAL_MMS_ROOT)
			GTEST_SKIP() << "no real Metamod:Source: " << VRL_REAL_MMS_MISSING;
	}

	// The tree's server, no plugin of the test's own loaded yet.
	static SrcSimConfig TreeConfig(const char* root)
	{
		SrcSimConfig config = GameConfig();
		config.strServerRoot = root;
		return config;
	}

	// The id of the plugin "meta list" shows as Vorlin, 0 when none.
	int ListedVorlinId()
	{
		std::string list = Console("meta list");
		size_t at = list.find("Vorlin");
		if (at == std::string::npos)
			return 0;
		size_t line = list.rfind('\n', at);
		line = line == std::string::npos ? 0 : line + 1;
		while (line < list.size() && !isdigit(static_cast<unsigned char>(list[line])))
			line++;
		return atoi(list.c_str() + line);
	}
};

TEST_F(SrcRealMetamodTest, AnswersMetaVersionOnceTheGameHasStarted)
{
	Load(TreeConfig(VRL_REAL_MMS_ROOT));
	EXPECT_EQ(m_Sim.ServerPluginCount(), 1) << m_Sim.ConsoleText();
	EXPECT_TRUE(m_Sim.RealMetamod()) << m_Sim.ConsoleText();
	std::string version = Console("meta version");
	EXPECT_NE(version.find("Metamod:Source version "), std::string::npos) << version;
	EXPECT_NE(version.find("Loaded As: Valve Server Plugin"), std::string::npos) << version;
	EXPECT_NE(m_Sim.ConsoleText().find("[META] Loaded 0 plugins."), std::string::npos) << m_Sim.ConsoleText();
}

} // namespace
