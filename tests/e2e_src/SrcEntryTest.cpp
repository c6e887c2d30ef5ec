// The library's entry as Metamod:Source sees it, called directly: the
// error buffer of a failed load.

#include "SrcFixture.h"

#include <dlfcn.h>

namespace
{

class SrcEntryTest : public CSrcTest
{
};

// A missing interface fails the load; the host's buffer gets the message
// only when both it and its size are given.
TEST_F(SrcEntryTest, MissingInterfaceWritesTheBufferOnlyWhenGiven)
{
	SrcSimConfig config = Config(SRC_LOADER_NONE);
	config.HiddenInterfaces = { "VEngineServer021" };
	Load(config);
	void* library = dlopen(VRL_SRC_PLUGIN, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(library, nullptr) << dlerror();
	typedef void* (*Factory)(const char*, int*);
	Factory factory = reinterpret_cast<Factory>(dlsym(library, "CreateInterface"));
	ASSERT_NE(factory, nullptr);
	int code = -1;
	auto* plugin = static_cast<SourceMM::ISmmPlugin*>(factory("ISmmPlugin", &code));
	ASSERT_NE(plugin, nullptr);
	EXPECT_EQ(code, IFACE_OK);
	EXPECT_EQ(factory("ISmmPlugin003", &code), nullptr);
	EXPECT_EQ(code, IFACE_FAILED);
	EXPECT_EQ(plugin->GetApiVersion(), 15);
	EXPECT_STREQ(plugin->GetName(), "Vorlin");
	EXPECT_STREQ(plugin->GetDate(), "Dec  4 2010");
	EXPECT_STREQ(plugin->GetLogTag(), "[VRL]");
	EXPECT_STREQ(plugin->GetLicense(), "Public");
	EXPECT_STREQ(plugin->GetVersion(), "1.4.1.2b");

	char error[64];
	memset(error, 'x', sizeof(error));
	EXPECT_FALSE(plugin->Load(1, m_Sim.MetamodApi(), nullptr, sizeof(error), false));
	EXPECT_FALSE(plugin->Load(1, m_Sim.MetamodApi(), error, 0, false));
	EXPECT_EQ(error[0], 'x');
	EXPECT_FALSE(plugin->Load(1, m_Sim.MetamodApi(), error, sizeof(error), false));
	EXPECT_STREQ(error, "Could not find interface: VEngineServer021");
	EXPECT_EQ(m_Sim.FindVar("vorlin_version"), nullptr);
	dlclose(library);
}

} // namespace
