// tier1 of our own: the command record, console objects and their
// registration, the interface registry and the message writer.

#include "Bitbuf.h"
#include "Command.h"
#include "Convar.h"
#include "Interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A console that records what registers with it.
class CRecordingCvar : public ICvar
{
public:
	// The pointers are borrowed, not owned. UnregisterConCommands() dereferences each of them, so
	// a registered object has to outlive that call.
	std::vector<ConCommandBase*> m_Registered;
	std::vector<CVarDLLIdentifier_t> m_UnregisteredIds;

	bool Connect(CreateInterfaceFn) override { return true; }
	void Disconnect() override {}
	void* QueryInterface(const char*) override { return nullptr; }
	int Init() override { return 0; }
	void Shutdown() override {}
	// The fixed id can be recognized later: the accessor test expects 7 from the registered
	// variable and again in m_UnregisteredIds.
	CVarDLLIdentifier_t AllocateDLLIdentifier() override { return 7; }
	void RegisterConCommand(ConCommandBase* command) override
	{
		command->SetRegistered(true);
		m_Registered.push_back(command);
	}
	void UnregisterConCommand(ConCommandBase* command) override {}
	// Drops the whole list whatever the id is, which is enough here because
	// AllocateDLLIdentifier() hands out a single value.
	void UnregisterConCommands(CVarDLLIdentifier_t id) override
	{
		m_UnregisteredIds.push_back(id);
		// The flags are reset before the list is cleared, since the list is the only way from here
		// to the objects.
		for (ConCommandBase* command : m_Registered)
			command->SetRegistered(false);
		m_Registered.clear();
	}
	const char* GetCommandLineValue(const char*) override { return nullptr; }
	ConCommandBase* FindCommandBase(const char*) override { return nullptr; }
	const ConCommandBase* FindCommandBase(const char*) const override { return nullptr; }
	ConVar* FindVar(const char*) override { return nullptr; }
	const ConVar* FindVar(const char*) const override { return nullptr; }
	ConCommand* FindCommand(const char*) override { return nullptr; }
	const ConCommand* FindCommand(const char*) const override { return nullptr; }
	ConCommandBase* GetCommands() override { return nullptr; }
	const ConCommandBase* GetCommands() const override { return nullptr; }
	void InstallGlobalChangeCallback(SrcChangeCallback_t) override {}
	void RemoveGlobalChangeCallback(SrcChangeCallback_t) override {}
	void CallGlobalChangeCallbacks(ConVar*, const char*, float) override {}
	void InstallConsoleDisplayFunc(IConsoleDisplayFunc*) override {}
	void RemoveConsoleDisplayFunc(IConsoleDisplayFunc*) override {}
	void ConsoleColorPrintf(const Color&, const char*, ...) const override {}
	void ConsolePrintf(const char*, ...) const override {}
	void ConsoleDPrintf(const char*, ...) const override {}
	void RevertFlaggedConVars(int) override {}
	void InstallCVarQuery(ICvarQuery*) override {}
};

class CRecordingAccessor : public IConCommandBaseAccessor
{
public:
	std::vector<std::string> m_Names;
	// Only notes the name and does not pass the command on to a console, so m_Names shows exactly
	// what was offered and in which order.
	bool RegisterConCommandBase(ConCommandBase* command) override
	{
		m_Names.push_back(command->GetName());
		return true;
	}
};

// Copies the arguments into strings so that records compare by text and not by pointer.
std::vector<std::string> Words(const CCommand& command)
{
	std::vector<std::string> words;
	for (int i = 0; i < command.ArgC(); i++)
		words.push_back(command.Arg(i));
	return words;
}

int g_iVoidCalls = 0;
// A copy of the text, so it can still be read when the dispatched record is gone.
std::string g_strLastArgs;
void VoidCallback()
{
	g_iVoidCalls++;
}
void ArgsCallback(const CCommand& command)
{
	g_strLastArgs = command.ArgS();
}
} // namespace

TEST(Tier1Command, TokenizeTable)
{
	struct Case
	{
		const char* pszLine;
		std::vector<std::string> Words;
		const char* pszArgS;
	};
	// Quotes group words and are stripped from the arguments, while ArgS() keeps the raw text
	// behind the first word, quotes and double spaces included. A lone quote at the end still
	// opens an argument, so the fifth line has two words, the second one empty.
	const Case cases[] = {
		{ "vorlin version", { "vorlin", "version" }, "version" },
		{ "  say   \"hello world\"  x", { "say", "hello world", "x" }, "\"hello world\"  x" },
		{ "kickid 3 \"a;b\"", { "kickid", "3", "a;b" }, "3 \"a;b\"" },
		{ "single", { "single" }, "" },
		{ "say \"", { "say", "" }, "\"" },
		{ "", {}, "" },
		{ "   ", {}, "" },
	};
	for (const Case& c : cases)
	{
		CCommand command;
		// Empty and blank lines succeed as well; they just give no arguments.
		ASSERT_TRUE(command.Tokenize(c.pszLine)) << c.pszLine;
		EXPECT_EQ(Words(command), c.Words) << c.pszLine;
		EXPECT_STREQ(command.ArgS(), c.pszArgS) << c.pszLine;
		// The nearest indexes outside both ends, -1 and ArgC(), answer with an empty string and
		// not with null.
		EXPECT_STREQ(command.Arg(-1), "") << c.pszLine;
		EXPECT_STREQ(command.Arg(command.ArgC()), "") << c.pszLine;
	}
}

TEST(Tier1Command, LimitsOfTheRecord)
{
	CCommand command;
	// 511 characters and the terminating zero make 512 bytes, the longest line accepted. One
	// character more is refused and leaves no arguments.
	EXPECT_FALSE(command.Tokenize(std::string(512, 'a').c_str()));
	EXPECT_EQ(command.ArgC(), 0);
	EXPECT_TRUE(command.Tokenize(std::string(511, 'a').c_str()));
	EXPECT_EQ(command.ArgC(), 1);

	// 70 times "w " is 140 characters, far below the length limit, so only the argument limit is
	// hit. The surplus words are dropped and the call still succeeds.
	std::string many;
	for (int i = 0; i < 70; i++)
		many += "w ";
	ASSERT_TRUE(command.Tokenize(many.c_str()));
	EXPECT_EQ(command.ArgC(), CCommand::COMMAND_MAX_ARGC);
	EXPECT_FALSE(command.Tokenize(nullptr));
}

TEST(Tier1Command, ByteCopyKeepsArgumentsAndLine)
{
	CCommand command;
	ASSERT_TRUE(command.Tokenize("say \"hi there\""));
	CCommand copy;
	memcpy(&copy, &command, sizeof(copy));
	// The pointers still name the original's texts; the line is the copy's own.
	EXPECT_EQ(copy.Arg(1), command.Arg(1));
	EXPECT_STREQ(copy.ArgS(), "\"hi there\"");
	EXPECT_NE(copy.ArgS(), command.ArgS());
}

TEST(Tier1Command, FromGivenWords)
{
	const char* argv[] = { "say", "line\nfeed", "two" };
	// Given words are not split again: the line feed stays inside its argument. The line is
	// rebuilt by joining the words with single spaces.
	CCommand command(3, argv);
	EXPECT_EQ(Words(command), (std::vector<std::string>{ "say", "line\nfeed", "two" }));
	EXPECT_STREQ(command.ArgS(), "line\nfeed two");
	EXPECT_STREQ(command.GetCommandString(), "say line\nfeed two");
	const char* one[] = { "vorlin" };
	CCommand alone(1, one);
	EXPECT_STREQ(alone.ArgS(), "");
}

TEST(Tier1Console, RegistrationWaitsThenGoesThroughTheAccessor)
{
	CRecordingCvar console;
	CRecordingAccessor accessor;
	ConVar early("vrl_t1_early", "3", FCVAR_NOTIFY);
	ConCommand earlyCommand("vrl_t1_cmd", VoidCallback);

	ConVar_Register(0, &accessor);      // no console yet: nothing happens
	EXPECT_TRUE(accessor.m_Names.empty());

	g_pCVar = &console;
	ConVar_Register(FCVAR_GAMEDLL, &accessor);
	// The command was built after the variable but is offered first: waiting objects are handed
	// over newest first.
	EXPECT_EQ(accessor.m_Names, (std::vector<std::string>{ "vrl_t1_cmd", "vrl_t1_early" }));
	EXPECT_TRUE(early.IsFlagSet(FCVAR_GAMEDLL | FCVAR_NOTIFY));
	EXPECT_EQ(early.GetDLLIdentifier(), 7);

	// Once registration has run, a new object goes to the same accessor from its constructor,
	// without another ConVar_Register() call.
	ConCommand late("vrl_t1_late", VoidCallback);
	EXPECT_EQ(accessor.m_Names.back(), "vrl_t1_late");
	EXPECT_EQ(accessor.m_Names.size(), 3u);

	// Has to come while g_pCVar still points to the console, which is told the id to drop.
	ConVar_Unregister();
	EXPECT_EQ(console.m_UnregisteredIds, (std::vector<CVarDLLIdentifier_t>{ 7 }));
	// The pointer is global and the console lives on this stack frame, so it must not stay set
	// after the test.
	g_pCVar = nullptr;
}

TEST(Tier1Console, DefaultAccessorRegistersWithTheConsole)
{
	CRecordingCvar console;
	g_pCVar = &console;
	ConVar var("vrl_t1_default", "x", 0);
	// Without an accessor the objects go straight to the console in g_pCVar. A count of one also
	// shows that nothing from an earlier test was still waiting.
	ConVar_Register(0, nullptr);
	ASSERT_EQ(console.m_Registered.size(), 1u);
	EXPECT_EQ(console.m_Registered[0], &var);
	EXPECT_TRUE(var.IsRegistered());
	ConVar_Unregister();
	EXPECT_FALSE(var.IsRegistered());
	g_pCVar = nullptr;
}

TEST(Tier1Console, DispatchThroughTheCommandSlot)
{
	ConCommand v1("vrl_t1_v1", VoidCallback);
	ConCommand v2("vrl_t1_v2", ArgsCallback);
	CCommand args;
	args.Tokenize("vrl_t1_v2 a \"b c\"");
	g_iVoidCalls = 0;
	ConCommandBase* base = &v1;
	// The object decides what runs, not the name in the record: args says vrl_t1_v2, yet v1 calls
	// its own VoidCallback.
	static_cast<ConCommand*>(base)->Dispatch(args);
	EXPECT_EQ(g_iVoidCalls, 1);
	base = &v2;
	static_cast<ConCommand*>(base)->Dispatch(args);
	EXPECT_EQ(g_strLastArgs, "a \"b c\"");
	EXPECT_TRUE(v1.IsCommand());
}

TEST(Tier1Console, VariableValues)
{
	struct Case
	{
		const char* pszText;
		const char* pszString;
		float flValue;
		int iValue;
	};
	// The text is kept as given even when it is no number; the numeric values are then 0. The
	// integer drops the fraction, so 12.5 reads as 12.
	const Case cases[] = {
		{ "12.5", "12.5", 12.5f, 12 },
		{ "abc", "abc", 0.0f, 0 },
		{ "", "", 0.0f, 0 },
		{ "-3", "-3", -3.0f, -3 },
	};
	ConVar var("vrl_t1_values", "1", 0);
	EXPECT_STREQ(var.GetString(), "1");
	EXPECT_STREQ(var.GetDefault(), "1");
	IConVar* face = &var;
	for (const Case& c : cases)
	{
		// Written through the interface and read back from the variable, so both have to work on
		// the same value.
		face->SetValue(c.pszText);
		EXPECT_STREQ(var.GetString(), c.pszString) << c.pszText;
		EXPECT_EQ(var.GetFloat(), c.flValue) << c.pszText;
		EXPECT_EQ(var.GetInt(), c.iValue) << c.pszText;
	}
	// Far longer than the initial "1", so the stored text has to grow and must not be cut.
	var.SetValue(std::string(300, 'z').c_str());
	EXPECT_EQ(strlen(var.GetString()), 300u);
	// Null text is stored as an empty string, so GetString() still gives something readable.
	var.SetValue(static_cast<const char*>(nullptr));
	EXPECT_STREQ(var.GetString(), "");
}

TEST(Tier1Console, NeverAsStringAndLimits)
{
	ConVar secret("vrl_t1_secret", "pw", FCVAR_NEVER_AS_STRING);
	// With this flag the text getter answers with a fixed string in place of "pw".
	EXPECT_STREQ(secret.GetString(), "FCVAR_NEVER_AS_STRING");
	// The range is 1 to 10: 20 is pulled down to 10 and 0 up to 1. Setting an integer refreshes
	// the text too.
	ConVar limited("vrl_t1_limited", "5", 0, "", true, 1.0f, true, 10.0f);
	limited.SetValue("20");
	EXPECT_EQ(limited.GetFloat(), 10.0f);
	limited.SetValue("0");
	EXPECT_EQ(limited.GetFloat(), 1.0f);
	limited.SetValue(4);
	EXPECT_EQ(limited.GetInt(), 4);
	EXPECT_STREQ(limited.GetString(), "4");
}

namespace
{
std::vector<std::string> g_Changes;
void OnChange(IConVar* var, const char* oldValue, float oldFloat)
{
	g_Changes.push_back(std::string(var->GetName()) + ":" + oldValue);
}
} // namespace

TEST(Tier1Console, ChangeCallbackOnlyOnChange)
{
	// The list is global, so entries from an earlier run have to go first.
	g_Changes.clear();
	ConVar var("vrl_t1_cb", "a", 0, "", OnChange);
	// Three writes give two entries: a to b, then b to c. The second "b" changes nothing and calls
	// nobody. Each entry holds the value before the change.
	var.SetValue("b");
	var.SetValue("b");
	var.SetValue("c");
	EXPECT_EQ(g_Changes, (std::vector<std::string>{ "vrl_t1_cb:a", "vrl_t1_cb:b" }));
}

namespace
{
struct CThing
{
	int iValue;
};
CThing g_Thing = { 42 };
// Exposes the existing object, so a lookup returns the address of g_Thing and no new CThing.
EXPOSE_SINGLE_INTERFACE_GLOBALVAR(CThing, CThing, "VrlThing001", g_Thing);
} // namespace

TEST(Tier1Interface, RegistryAnswersByExactName)
{
	// Preset to -5 before the lookups, so a call that leaves the code untouched would show.
	int code = -5;
	EXPECT_EQ(CreateInterface("VrlThing001", &code), &g_Thing);
	EXPECT_EQ(code, IFACE_OK);
	code = -5;
	EXPECT_EQ(CreateInterface("VrlThing002", &code), nullptr);
	EXPECT_EQ(code, IFACE_FAILED);
	code = -5;
	// Differs from the registered name only in case, which is enough to fail.
	EXPECT_EQ(CreateInterface("vrlthing001", &code), nullptr);
	EXPECT_EQ(code, IFACE_FAILED);
	// The result code is optional; a null name finds nothing.
	EXPECT_EQ(CreateInterface("VrlThing001", nullptr), &g_Thing);
	EXPECT_EQ(CreateInterface(nullptr, &code), nullptr);
}

TEST(Tier1Bitbuf, BitsLeastSignificantFirst)
{
	alignas(4) unsigned char data[8];
	// The fill has bits 2 and 6 set, where the writer must put zeros. Merely OR-ing the new bits
	// in would give 0xFF in the first byte, not 0xBB.
	memset(data, 0xEE, sizeof(data));
	bf_write writer(data, sizeof(data));
	writer.WriteOneBit(1);
	writer.WriteUBitLong(0x5, 3);   // bits 1..3: 1 0 1
	writer.WriteByte(0xAB);          // bits 4..11
	EXPECT_EQ(writer.GetNumBitsWritten(), 12);
	EXPECT_EQ(data[0], 0xBB);        // 1 | 0x5<<1 | 0xB<<4
	// The upper half of 0xAB, 0xA, lands in the low four bits. The rest of this byte was not
	// written, hence the mask.
	EXPECT_EQ(data[1] & 0x0F, 0x0A);
	EXPECT_FALSE(writer.IsOverflowed());
}

TEST(Tier1Bitbuf, StringsAndOverflow)
{
	alignas(4) unsigned char data[8] = {};
	bf_write writer(data, sizeof(data));
	writer.WriteByte(0);
	writer.WriteString("hi");
	// A null string is written as its terminator alone: 1 byte, 3 for "hi" and 1 here make the 5
	// expected below.
	writer.WriteString(nullptr);
	EXPECT_EQ(writer.GetNumBytesWritten(), 5);
	EXPECT_EQ(memcmp(data, "\0hi\0\0", 5), 0);
	writer.WriteString("long");      // needs 5 of the 3 bytes left
	writer.WriteLong(0x11223344);    // nothing more fits
	EXPECT_TRUE(writer.IsOverflowed());
	// After the overflow the position stands at the end, 8 bytes or 64 bits. The part of "long"
	// that still fitted was written, so byte 5 holds its first letter.
	EXPECT_EQ(writer.GetNumBitsWritten(), 64);
	EXPECT_EQ(data[5], 'l');
}
