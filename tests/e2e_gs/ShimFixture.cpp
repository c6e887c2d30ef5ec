/*
 * Drives the simulated engine for the tests and reads back what it recorded. A test loads the
 * library and starts a map first, then joins clients and runs frames; the counting helpers search
 * the records m_Sim holds at that moment, so clearing them beforehand limits a count to what
 * follows. Errors the simulator collected fail the test at teardown. The free functions compare
 * tables of pointers and find the file behind an address, with separate Windows and POSIX versions
 * that callers use alike.
 */
#include "ShimFixture.h"

#include "DynLib.h"

#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <cctype>
#else
#include <dlfcn.h>
#endif

// The box blocks the straight line from the origin to (500, 0, 0). A target at (500, 600, 0) is in
// the open: that line is already at y = 240 when it reaches x = 200, past the box's edge at 200.
void BuildWall(CGoldSrcSim& sim)
{
	const float mins[3] = { 200.0f, -200.0f, -1000.0f };
	const float maxs[3] = { 300.0f, 200.0f, 1000.0f };
	ASSERT_NE(sim.AddWorldBox(mins, maxs), SIM_NO_BOX);
}

SimConfig ShimTest::DefaultConfig()
{
	SimConfig config;
#ifdef VRL_E2E_METAMOD
	// The host finds the stand-in and the plugin through the game directory.
	config.strGameLibrary = VRL_METAHOST;
	config.strGameDir = VRL_MM_GAMEDIR;
#else
	config.strGameLibrary = VRL_GS_SHIM;
	config.strGameDir = VRL_STANDIN_GAMEDIR;
#endif
	config.strStandinLibrary = VRL_STANDIN_CS;
	config.iMaxClients = 8;
	return config;
}

void ShimTest::TearDown()
{
	std::string faults;
	for (const std::string& error : m_Sim.Errors())
		faults += error + "\n";
	EXPECT_TRUE(m_Sim.Errors().empty()) << faults;
#ifdef VRL_E2E_METAMOD
	// The host saw every hook leave a result and nothing it does not serve.
	typedef const char* (*HostFaultsFn)();
	void* symbol = m_Sim.IsLoaded() ? ShimSymbol("metahost_faults") : nullptr;
	HostFaultsFn hostFaults;
	// Copying the bytes turns the object pointer into a function pointer without a cast between
	// the two kinds. A null symbol stays null and skips the check below.
	memcpy(&hostFaults, &symbol, sizeof(hostFaults));
	if (hostFaults)
	{
		EXPECT_STREQ(hostFaults(), "");
	}
#endif
}

void ShimTest::Load(const SimConfig& config)
{
	ASSERT_TRUE(m_Sim.Load(config)) << m_Sim.GetError();
}

void ShimTest::LoadAndStart()
{
	Load(DefaultConfig());
	ASSERT_TRUE(m_Sim.StartMap("de_e2e"));
}

// Team 0 leaves the client without a team. The checks are EXPECT because ASSERT needs a void
// function, so a refused slot still reaches the caller.
int ShimTest::Join(const char* name, int team)
{
	int slot = m_Sim.ConnectClient(name);
	EXPECT_GT(slot, 0) << "client " << name << " refused";
	if (slot > 0 && team)
	{
		EXPECT_TRUE(m_Sim.SetTeam(slot, team));
	}
	return slot;
}

void* ShimTest::ShimSymbol(const char* name) const
{
	return VrlDlSym(m_Sim.LibraryHandle(), name);
}

bool ShimTest::RunUntilAnswered(int slot, const char* name, int maxFrames)
{
	// Answers recorded before the call don't count: with three already there, the search starts at
	// index 3.
	size_t seen = m_Sim.CvarAnswers().size();
	for (int frame = 0; frame < maxFrames; frame++)
	{
		m_Sim.RunFrame();
		const std::vector<SimCvarAnswer>& answers = m_Sim.CvarAnswers();
		for (size_t i = seen; i < answers.size(); i++)
			if (answers[i].iSlot == slot && answers[i].strName == name)
				return true;
		seen = answers.size();
	}
	return false;
}

int ShimTest::CountChatLines(const std::string& text) const
{
	int count = 0;
	for (const std::string& line : m_Sim.ChatLines())
		if (line == text)
			count++;
	return count;
}

bool ShimTest::ClientWasPrinted(int slot, const std::string& part) const
{
	for (const SimClientPrint& print : m_Sim.ClientPrints())
		if (print.iSlot == slot && print.strText.find(part) != std::string::npos)
			return true;
	return false;
}

int ShimTest::CountConsole(const std::string& text) const
{
	int count = 0;
	const std::string& console = m_Sim.ConsoleText();
	// Stepping on by one character counts overlapping matches too.
	for (size_t at = console.find(text); at != std::string::npos; at = console.find(text, at + 1))
		count++;
	return count;
}

int ShimTest::CountGameCalls(int kind, int entry, int edict, int other) const
{
	int count = 0;
	for (const SimGameCall& call : m_Sim.GameCalls())
	{
		if (call.iKind != kind || call.iEntry != entry)
			continue;
		// -2 matches any value; other numbers, -1 included, must be equal.
		if (edict != -2 && call.iEdict != edict)
			continue;
		if (other != -2 && call.iOther != other)
			continue;
		count++;
	}
	return count;
}

std::vector<std::string> ShimTest::LibraryCommands() const
{
	std::vector<std::string> commands;
	for (const std::string& name : m_Sim.RegisteredCommands())
#ifdef VRL_E2E_METAMOD
		if (name != "meta")
#endif
			commands.push_back(name);
	return commands;
}

std::vector<SimExecutedCommand> ShimTest::BufferCommands() const
{
	std::vector<SimExecutedCommand> commands;
	for (const SimExecutedCommand& command : m_Sim.ExecutedCommands())
		if (command.eSource == SimExecutedCommand::BUFFER)
			commands.push_back(command);
	return commands;
}

// Both tables must hold at least count pointer-sized entries. Tables that differ just in their
// third entry give { 2 }.
std::vector<int> DifferingEntries(const void* a, const void* b, int count)
{
	std::vector<int> entries;
	const char* pa = static_cast<const char*>(a);
	const char* pb = static_cast<const char*>(b);
	for (int i = 0; i < count; i++)
		if (memcmp(pa + i * sizeof(void*), pb + i * sizeof(void*), sizeof(void*)) != 0)
			entries.push_back(i);
	return entries;
}

#ifdef _WIN32
std::string RealPath(const char* path)
{
	char full[MAX_PATH];
	DWORD n = GetFullPathNameA(path, sizeof(full), full, nullptr);
	// A result of the buffer's size or more means the path did not fit, so the given path is used.
	// Slashes and case are then unified, as Windows ignores case in file names: "C:/A.dll" becomes
	// "c:\a.dll".
	std::string result = n > 0 && n < sizeof(full) ? full : path;
	std::replace(result.begin(), result.end(), '/', '\\');
	std::transform(result.begin(), result.end(), result.begin(),
		[](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return result;
}

std::string FileOf(const void* address)
{
	HMODULE module = nullptr;
	if (!address || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
			static_cast<const char*>(address), &module))
		return std::string();
	char name[MAX_PATH];
	DWORD n = GetModuleFileNameA(module, name, sizeof(name));
	if (n == 0 || n >= sizeof(name))
		return std::string();
	return RealPath(name);
}

void* LoadedLibrary(const char* path)
{
	return reinterpret_cast<void*>(GetModuleHandleA(path));
}

void ReleaseLibrary(void*)
{
	// GetModuleHandleA took no reference.
}
#else
std::string RealPath(const char* path)
{
	// With a null buffer realpath allocates the result, hence the free; on failure it gives null,
	// which free accepts.
	char* real = realpath(path, nullptr);
	std::string result = real ? real : path;
	free(real);
	return result;
}

std::string FileOf(const void* address)
{
	Dl_info info;
	if (!address || !dladdr(address, &info) || !info.dli_fname)
		return std::string();
	return RealPath(info.dli_fname);
}

void* LoadedLibrary(const char* path)
{
	// RTLD_NOLOAD finds a library only if it is loaded already, but success still adds a
	// reference, which ReleaseLibrary must give back.
	return dlopen(path, RTLD_NOW | RTLD_NOLOAD);
}

void ReleaseLibrary(void* library)
{
	if (library)
		dlclose(library);
}
#endif
