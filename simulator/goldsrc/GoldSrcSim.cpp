// Loading the game library, maps, frames and entities.

#include "GoldSrcSim.h"
#include "SimEngine.h"
#include "SimEntryCall.h"

#include "DynLib.h"

#include <stdlib.h>
#include <string.h>

#include <utility>

namespace
{
enum
{
	// 1,048,576 bytes, shared by all maps of one Load: AllocString only appends, and a map change
	// does not rewind the pool.
	STRING_POOL_SIZE = 1 << 20,
};

// The engine calls the entries of the game's function table without
// asking whether they are there: one that is null crashes the server.
template <int N>
void NullGameEntry()
{
	CSimEngine::ReportError("the engine called game entry " + std::to_string(N) +
		", which the library left null: the server crashes");
}

// Views the table as an array of function pointers and puts a stub into each null entry. Every
// index gets its own instance of NullGameEntry, so a call through null entry 5 reports the number
// 5. The size check ties the number of stubs to the table's layout.
template <int... N>
void FillNullGameEntries(DLL_FUNCTIONS* table, std::integer_sequence<int, N...>)
{
	typedef void (*Stub)();
	static_assert(sizeof(Stub) * sizeof...(N) == sizeof(DLL_FUNCTIONS), "one stub per entry");
	const Stub stubs[] = { &NullGameEntry<N>... };
	Stub* entries = reinterpret_cast<Stub*>(table);
	for (size_t i = 0; i < sizeof...(N); i++)
		if (!entries[i])
			entries[i] = stubs[i];
}

// Copies the pointer's bits, because C++ does not guarantee a cast from a data pointer to a
// function pointer. A null symbol comes out as a null function, which the callers test.
template <typename T>
T SymbolAs(void* library, const char* name)
{
	void* symbol = VrlDlSym(library, name);
	T fn;
	static_assert(sizeof(fn) == sizeof(symbol), "function and data pointers differ");
	memcpy(&fn, &symbol, sizeof(fn));
	return fn;
}
} // namespace

// Reset does not touch the watch, library, edict and string pointers, so they get their first
// value here.
CGoldSrcSim::CGoldSrcSim()
	: m_pWatch(nullptr), m_pLibrary(nullptr), m_pGlobals(nullptr), m_pEdicts(nullptr), m_pStrings(nullptr), m_pCvarList(nullptr)
{
	Reset();
}

CGoldSrcSim::~CGoldSrcSim()
{
	// Unload walks the variable nodes and keeps them, so that their values can still be read
	// afterwards; they are deleted only once it is done.
	Unload();
	for (auto& entry : m_Cvars)
		delete entry.second;
	m_Cvars.clear();
}

// Forgets the edicts' private blocks and the library's tables without releasing anything except
// the variable nodes, so Unload has to run first. The watch is kept, which lets one set before
// Load see the loading calls.
void CGoldSrcSim::Reset()
{
	memset(&m_EngineTable, 0, sizeof(m_EngineTable));
	memset(&m_OwnFuncs, 0, sizeof(m_OwnFuncs));
	memset(&m_Dll, 0, sizeof(m_Dll));
	memset(&m_GivenDll, 0, sizeof(m_GivenDll));
	memset(&m_NewDll, 0, sizeof(m_NewDll));
	memset(&m_Globals, 0, sizeof(m_Globals));
	memset(&m_Standin, 0, sizeof(m_Standin));
	m_pGlobals = nullptr;
	m_iEdictCount = 0;
	m_iStringsUsed = 0;
	m_iStringsSize = 0;
	m_iPlayerClass = 0;
	m_World.Clear();
	m_Clients.clear();
	m_PrivateOwned.clear();
	m_iNextUserId = 1;
	m_iGameBotSlot = 0;
	m_bMapRunning = false;
	m_iMapCount = 0;
	m_iFrame = 0;
	m_dTime = 0.0;
	m_bLastExportFound = false;
	for (auto& entry : m_Cvars)
		delete entry.second;
	m_Cvars.clear();
	m_pCvarList = nullptr;
	m_Commands.clear();
	m_RegisteredOrder.clear();
	m_strCommandBuffer.clear();
	m_Cmd = CmdState();
	m_DefaultClientCvars.clear();
	m_PendingAnswers.clear();
	m_bMessageOpen = false;
	m_bMessageFaulted = false;
	m_CurrentMessage = SimUserMessage();
	m_UserMessages.clear();
	m_iNextUserMessage = SIM_FIRST_USER_MESSAGE;
	ClearRecords();
}

void CGoldSrcSim::Error(const std::string& text)
{
	m_Errors.push_back(text);
}

// For faults that can recur every frame: the whole text is compared, so messages that differ in a
// number are recorded separately.
void CGoldSrcSim::ErrorOnce(const std::string& text)
{
	for (const std::string& seen : m_Errors)
		if (seen == text)
			return;
	m_Errors.push_back(text);
}

bool CGoldSrcSim::Load(const SimConfig& config)
{
	// Comes before the test below, so loading again with the active object works; only a different
	// active object makes Load fail.
	Unload();
	m_strError.clear();
	if (g_pGoldSrcSim)
	{
		m_strError = "another simulator is active";
		return false;
	}
	Reset();
	m_Config = config;
	if (m_Config.iMaxClients < 1)
		m_Config.iMaxClients = 1;
	// Leaves at least 15 edicts beyond the world and the client slots: 32 clients need 48 entities
	// or more.
	if (m_Config.iMaxEntities < m_Config.iMaxClients + 16)
		m_Config.iMaxEntities = m_Config.iMaxClients + 16;
	if (m_Config.iCvarAnswerDelay < 1)
		m_Config.iCvarAnswerDelay = 1;
	FillInfoBuffers();

	m_pEdicts = static_cast<edict_t*>(calloc(m_Config.iMaxEntities, sizeof(edict_t)));
	m_pStrings = static_cast<char*>(calloc(STRING_POOL_SIZE, 1));
	if (!m_pEdicts || !m_pStrings)
	{
		m_strError = "out of memory";
		free(m_pEdicts);
		free(m_pStrings);
		m_pEdicts = nullptr;
		m_pStrings = nullptr;
		return false;
	}
	// calloc leaves the flag 0, which means in use, so each edict must be marked free before
	// AllocEdict can find one.
	for (int i = 0; i < m_Config.iMaxEntities; i++)
		m_pEdicts[i].free = 1;
	m_iEdictCount = m_Config.iMaxClients + 1;
	m_iStringsSize = STRING_POOL_SIZE;
	m_iStringsUsed = 1; // offset 0 is ""
	m_iPlayerClass = 0;
	m_Clients.resize(m_Config.iMaxClients + 1);
	for (Client& client : m_Clients)
	{
		client = Client();
		client.bConnected = false;
		client.bInGame = false;
		client.iUserId = -1;
		client.iPing = 0;
		client.iBox = SIM_NO_BOX;
		client.szAuthId[0] = client.szName[0] = client.szInfo[0] = '\0';
	}
	m_PrivateOwned.assign(m_Config.iMaxEntities, nullptr);

	m_pGlobals = &m_Globals;
	m_Globals.maxClients = m_Config.iMaxClients;
	m_Globals.maxEntities = m_Config.iMaxEntities;
	m_Globals.frametime = m_Config.flFrameTime;
	// The game turns a string_t into a pointer by adding it to this base, so the pool must not
	// move while the library is loaded.
	m_Globals.pStringBase = m_pStrings;
	m_dTime = m_Config.flMapStartTime;
	m_Globals.time = static_cast<float>(m_dTime);

	CreateNode("rcon_password", "", 0);
	CreateNode("hostname", "Vorlin simulated server", 0);

	if (!CSimEngine::FillTable(&m_OwnFuncs, &m_strError))
	{
		Unload();
		return false;
	}
	// Done before the copy below, so that both tables lack the entry.
	if (!m_Config.bDirectCvarWrite)
		m_OwnFuncs.pfnCVarSetString = nullptr;
	// The library gets the copy and may write into it; m_OwnFuncs keeps the simulator's own
	// functions. The short tail goes into the copy alone.
	m_EngineTable = m_OwnFuncs;
	if (m_Config.iEngineEntries < GS_ENGINE_FUNCS_COUNT)
		CSimEngine::FillShortTail(&m_EngineTable, m_Config.iEngineEntries);
	// The engine functions are plain pointers and find their simulator through this global, so it
	// is set before the library can call any of them.
	g_pGoldSrcSim = this;

	m_pLibrary = VrlDlOpen(m_Config.strGameLibrary.c_str());
	if (!m_pLibrary)
	{
		m_strError = "cannot open game library " + m_Config.strGameLibrary;
		Unload();
		return false;
	}
	GiveFnptrsToDllFn give = SymbolAs<GiveFnptrsToDllFn>(m_pLibrary, "GiveFnptrsToDll");
	if (!give)
	{
		m_strError = "game library has no GiveFnptrsToDll";
		Unload();
		return false;
	}
	int moved = SimCallGiveFnptrs(give, &m_EngineTable, m_pGlobals);
	// A wrong stack move is recorded as a fault, but loading goes on; the other failures in this
	// function end it.
	if (moved != SIM_GIVEFNPTRS_STACK_MOVE)
		Error("GiveFnptrsToDll moved the stack pointer by " + std::to_string(moved) + " bytes, not " +
			std::to_string(SIM_GIVEFNPTRS_STACK_MOVE) + ": wrong calling convention");
	if (!LoadTables())
	{
		Unload();
		return false;
	}
	BindStandin();
	if (m_Dll.pfnGameInit)
	{
		CSimGameCall call(m_pWatch);
		m_Dll.pfnGameInit();
	}
	return true;
}

// The engine's stop when a table getter refuses: its own lines on the
// console, then the server ends (no fault of the engine's).
bool CGoldSrcSim::StopOnRefusedTable(const std::string& detail)
{
	// Returns false in every case, so LoadTables can return the call directly.
	Print("==================\n");
	Print("Game DLL version mismatch\n");
	Print("==================\n");
	m_strError = "the engine stopped with its own error: " + detail;
	return false;
}

// The engine asks for the new table first and takes whatever the library
// wrote, refused or not (it checks each of those entries before a call);
// then for the function table, whose refusal stops it.
bool CGoldSrcSim::LoadTables()
{
	// Optional: without this export m_NewDll stays zeroed from Reset. Its null entries get no
	// stubs, unlike those of m_Dll, so each use has to test the pointer first.
	GetNewDLLFunctionsFn newApi = SymbolAs<GetNewDLLFunctionsFn>(m_pLibrary, "GetNewDLLFunctions");
	if (newApi)
	{
		int version = GS_NEWDLL_INTERFACE_VERSION;
		newApi(&m_NewDll, &version);
	}
	if (m_Config.bUseEntityAPI2)
	{
		GetEntityAPI2Fn api2 = SymbolAs<GetEntityAPI2Fn>(m_pLibrary, "GetEntityAPI2");
		if (!api2)
		{
			m_strError = "game library has no GetEntityAPI2";
			return false;
		}
		// Passed by address, so the library can write back the version it wants, which the message
		// then shows.
		int version = GS_DLL_INTERFACE_VERSION;
		if (!api2(&m_GivenDll, &version))
			return StopOnRefusedTable("GetEntityAPI2 refused version 140 (answered " + std::to_string(version) + ")");
	}
	else
	{
		GetEntityAPIFn api = SymbolAs<GetEntityAPIFn>(m_pLibrary, "GetEntityAPI");
		if (!api)
		{
			m_strError = "game library has no GetEntityAPI";
			return false;
		}
		if (!api(&m_GivenDll, GS_DLL_INTERFACE_VERSION))
			return StopOnRefusedTable("GetEntityAPI refused version 140");
	}
	m_Dll = m_GivenDll;
	FillNullGameEntries(&m_Dll, std::make_integer_sequence<int, GS_DLL_FUNCS_COUNT>());
	return true;
}

void CGoldSrcSim::Unload()
{
	if (m_pLibrary)
	{
		// Clients leave while the library can still be called, and before the shutdown callback.
		for (int slot = 1; slot <= m_Config.iMaxClients; slot++)
			if (IsConnected(slot))
				DropClient(slot);
		if (m_NewDll.pfnGameShutdown)
		{
			CSimGameCall call(m_pWatch);
			m_NewDll.pfnGameShutdown();
		}
	}
	// Registered records live in the library: keep copies before it goes.
	for (auto& entry : m_Cvars)
	{
		CvarNode* node = entry.second;
		if (node->pCvar != &node->Own)
		{
			// The flags are read from the library's record, which is gone once the library is
			// closed; name and value come from the node's own strings.
			node->Own.flags = node->pCvar->flags;
			node->pCvar = &node->Own;
		}
		node->Own.name = node->strName.c_str();
		node->Own.string = node->strValue.c_str();
		node->Own.next = nullptr;
	}
	m_pCvarList = nullptr;
	// The handlers are the library's code: a console line after the unload
	// finds no such command.
	m_Commands.clear();
	m_RegisteredOrder.clear();
	// The game has been shut down, so it is no longer told about freed data. This must precede the
	// release of m_pEdicts, through which FreePrivate reaches each block.
	if (m_pEdicts)
		for (int i = 0; i < m_Config.iMaxEntities; i++)
			FreePrivate(i, false);
	if (m_Standin.pLibrary)
		VrlDlClose(m_Standin.pLibrary);
	memset(&m_Standin, 0, sizeof(m_Standin));
	if (m_pLibrary)
		VrlDlClose(m_pLibrary);
	m_pLibrary = nullptr;
	// Cleared after the library is closed, so an engine call during its unloading still finds the
	// simulator. The comparison keeps an object whose Load was turned away from disabling the
	// active one.
	if (g_pGoldSrcSim == this)
		g_pGoldSrcSim = nullptr;
	free(m_pEdicts);
	free(m_pStrings);
	m_pEdicts = nullptr;
	m_pStrings = nullptr;
	m_Globals.pStringBase = nullptr;
	m_pGlobals = nullptr;
	m_bMapRunning = false;
}

// Checks the range only: an edict marked free is returned like any other.
edict_t* CGoldSrcSim::EdictAt(int index) const
{
	if (!m_pEdicts || index < 0 || index >= m_Config.iMaxEntities)
		return nullptr;
	return &m_pEdicts[index];
}

edict_t* CGoldSrcSim::GetEdict(int index) const
{
	return EdictAt(index);
}

entvars_t* CGoldSrcSim::GetVars(int index) const
{
	edict_t* edict = EdictAt(index);
	return edict ? &edict->v : nullptr;
}

// Null and foreign pointers give 0, which is also the world's index. A caller that must tell them
// apart compares EdictAt(index) with its pointer, as EngAllocPrivate does.
int CGoldSrcSim::IndexOf(const edict_t* edict) const
{
	if (!edict || !m_pEdicts)
		return 0;
	ptrdiff_t index = edict - m_pEdicts;
	if (index < 0 || index >= m_Config.iMaxEntities)
	{
		CSimEngine::ReportError("an edict that is not the engine's was passed");
		return 0;
	}
	return static_cast<int>(index);
}

edict_t* CGoldSrcSim::EngFindEntityByVars(entvars_t* pev)
{
	if (!pev || !m_pEdicts)
		return nullptr;
	const char* base = reinterpret_cast<const char*>(m_pEdicts);
	// The distance from the v member of edict 0. Variables of edict 3 lie exactly 3 *
	// sizeof(edict_t) further on; a remainder means that the pointer is not the start of any
	// edict's variables.
	ptrdiff_t offset = reinterpret_cast<const char*>(pev) - base - static_cast<ptrdiff_t>(offsetof(edict_t, v));
	if (offset < 0 || offset % static_cast<ptrdiff_t>(sizeof(edict_t)) != 0 || offset / static_cast<ptrdiff_t>(sizeof(edict_t)) >= m_Config.iMaxEntities)
	{
		ErrorOnce("pfnFindEntityByVars: variables that belong to no edict");
		return nullptr;
	}
	return &m_pEdicts[offset / static_cast<ptrdiff_t>(sizeof(edict_t))];
}

// Offset 0 stands for null, empty text and a full pool alike. With 1 byte used, "abc" lands at
// offset 1 and takes 4 bytes, so the next text starts at 5. Equal texts are not shared; each call
// uses new space.
string_t CGoldSrcSim::AllocString(const char* text)
{
	if (!m_pStrings || !text || !*text)
		return 0;
	size_t len = strlen(text);
	if (m_iStringsUsed + len + 1 > static_cast<size_t>(m_iStringsSize))
	{
		ErrorOnce("string pool full");
		return 0;
	}
	string_t offset = m_iStringsUsed;
	memcpy(m_pStrings + offset, text, len + 1);
	m_iStringsUsed += static_cast<int>(len + 1);
	return offset;
}

const char* CGoldSrcSim::GetString(string_t offset) const
{
	if (!m_pStrings || offset < 0 || offset >= m_iStringsUsed)
		return "";
	return m_pStrings + offset;
}

void* CGoldSrcSim::EngAllocPrivate(edict_t* edict, int size)
{
	int index = IndexOf(edict);
	if (!edict || EdictAt(index) != edict)
	{
		ErrorOnce("pfnPvAllocEntPrivateData without an engine edict");
		return nullptr;
	}
	// A second allocation for the same edict replaces the first without telling the game. A size
	// of 0 or less still gets one byte.
	FreePrivate(index, false);
	void* data = calloc(1, size > 0 ? static_cast<size_t>(size) : 1);
	m_PrivateOwned[index] = data;
	edict->pvPrivateData = data;
	return data;
}

void CGoldSrcSim::EngFreePrivate(edict_t* edict)
{
	int index = IndexOf(edict);
	if (edict && EdictAt(index) == edict)
		FreePrivate(index, true);
}

void CGoldSrcSim::FreePrivate(int index, bool notifyGame)
{
	edict_t* edict = EdictAt(index);
	if (!edict)
		return;
	// The game is told while the data is still in place, so that its callback can read it.
	if (edict->pvPrivateData && notifyGame && m_NewDll.pfnOnFreeEntPrivateData)
	{
		CSimGameCall call(m_pWatch);
		m_NewDll.pfnOnFreeEntPrivateData(edict);
	}
	// Only a block from EngAllocPrivate is freed. A different pointer that the game stored itself
	// is just cleared below, since it is not the engine's to free.
	if (m_PrivateOwned[index])
	{
		if (edict->pvPrivateData == m_PrivateOwned[index])
			edict->pvPrivateData = nullptr;
		free(m_PrivateOwned[index]);
		m_PrivateOwned[index] = nullptr;
	}
	edict->pvPrivateData = nullptr;
}

// The class name doubles as the export's name. A missing export is no fault here: the edict stays
// with its class name set, and LastCreateFoundExport tells the difference.
bool CGoldSrcSim::CallEntityExport(const char* className, edict_t* edict)
{
	EntityFn create = SymbolAs<EntityFn>(m_pLibrary, className);
	m_bLastExportFound = create != nullptr;
	if (create)
	{
		CSimGameCall call(m_pWatch);
		create(&edict->v);
	}
	return m_bLastExportFound;
}

// Returns the lowest free index past the client slots, 33 at the earliest with 32 clients. It does
// not reserve the edict; the memset in CreateNamed clears the free flag.
int CGoldSrcSim::AllocEdict()
{
	for (int i = m_Config.iMaxClients + 1; i < m_Config.iMaxEntities; i++)
		if (m_pEdicts[i].free)
			return i;
	ErrorOnce("no free edict");
	return -1;
}

void CGoldSrcSim::FreeEdict(int index)
{
	edict_t* edict = EdictAt(index);
	if (!edict || edict->free)
		return;
	FreePrivate(index, true);
	// An entity may own several boxes. One left behind would be credited to the next entity that
	// gets this edict.
	for (int box = m_World.FindByOwner(edict); box != SIM_NO_BOX; box = m_World.FindByOwner(edict))
		m_World.RemoveBox(box);
	edict->free = 1;
	// Recounts from the top, since the freed edict may have been the highest. With 32 clients and
	// 33, 34 and 36 in use, freeing 36 gives 35; with none left it is 33.
	int count = m_Config.iMaxClients + 1;
	for (int i = m_Config.iMaxEntities - 1; i > m_Config.iMaxClients; i--)
		if (!m_pEdicts[i].free)
		{
			count = i + 1;
			break;
		}
	m_iEdictCount = count;
}

int CGoldSrcSim::CreateNamed(const char* className, int index)
{
	edict_t* edict = EdictAt(index);
	// The serial number survives the memset and grows with each reuse, so a handle that the game
	// kept to the former entity no longer matches. Private data must have been freed before,
	// because the memset wipes its pointer too.
	int serial = edict->serialnumber;
	memset(edict, 0, sizeof(*edict));
	edict->serialnumber = serial + 1;
	edict->v.classname = AllocString(className);
	// The export receives only the variables; this link is how the game gets from them back to the
	// edict.
	edict->v.pContainingEntity = edict;
	if (index >= m_iEdictCount)
		m_iEdictCount = index + 1;
	CallEntityExport(className, edict);
	return index;
}

int CGoldSrcSim::CreateEntity(const char* className)
{
	if (!m_pLibrary || !className)
		return -1;
	int index = AllocEdict();
	if (index < 0)
		return -1;
	return CreateNamed(className, index);
}

int CGoldSrcSim::CreateBoxEntity(const char* className, const float* absMins, const float* absMaxs)
{
	int index = CreateEntity(className);
	if (index < 0)
		return -1;
	edict_t* edict = EdictAt(index);
	// Done after the export has run, so these bounds override what it set. If the world has no
	// room for the box, the fault is recorded and the entity is returned all the same.
	for (int k = 0; k < 3; k++)
	{
		edict->v.mins[k] = edict->v.absmin[k] = absMins[k];
		edict->v.maxs[k] = edict->v.absmax[k] = absMaxs[k];
	}
	edict->v.solid = SOLID_BSP;
	if (m_World.AddBox(absMins, absMaxs, className, false, edict) == SIM_NO_BOX)
		ErrorOnce("world full");
	return index;
}

// Needs entity 0 as the owner, so a map must have been started. The next StartMap clears the
// world, and the boxes have to be added again.
int CGoldSrcSim::AddWorldBox(const float* absMins, const float* absMaxs)
{
	edict_t* world = EdictAt(0);
	if (!world || world->free)
	{
		ErrorOnce("AddWorldBox before a map start");
		return SIM_NO_BOX;
	}
	int box = m_World.AddBox(absMins, absMaxs, "worldspawn", false, world);
	if (box == SIM_NO_BOX)
		ErrorOnce("world full");
	return box;
}

void CGoldSrcSim::RemoveEntity(int index)
{
	if (index <= m_Config.iMaxClients)
		return; // the world and client slots stay
	FreeEdict(index);
}

void CGoldSrcSim::FreeEntities()
{
	for (int i = m_Config.iMaxClients + 1; i < m_Config.iMaxEntities; i++)
		FreeEdict(i);
	edict_t* world = EdictAt(0);
	if (!world->free)
	{
		FreePrivate(0, true);
		world->free = 1;
	}
	m_World.Clear();
	// The clear made the old box numbers meaningless. Client edicts are left alone here; StartMap
	// gives those still connected a new box.
	for (Client& client : m_Clients)
		client.iBox = SIM_NO_BOX;
}

// The running map ends in the engine's order: every fake client is
// dropped, the game deactivates, every client still connected whose entity
// has private data is disconnected from the game (he stays connected to the
// server and comes back), and every entity's private data is freed.
void CGoldSrcSim::EndMap()
{
	for (int slot = 1; slot <= m_Config.iMaxClients; slot++)
		if (IsFakeClient(slot))
			DropClient(slot);
	if (m_Dll.pfnServerDeactivate)
	{
		CSimGameCall call(m_pWatch);
		m_Dll.pfnServerDeactivate();
	}
	for (int slot = 1; slot <= m_Config.iMaxClients; slot++)
	{
		if (!IsConnected(slot))
			continue;
		edict_t* edict = EdictAt(slot);
		if (edict->pvPrivateData && m_Dll.pfnClientDisconnect)
		{
			CSimGameCall call(m_pWatch);
			m_Dll.pfnClientDisconnect(edict);
		}
		FreePrivate(slot, true);
	}
	FreeEntities();
	m_bMapRunning = false;
}

bool CGoldSrcSim::StartMap(const char* mapName)
{
	if (!m_pLibrary)
		return false;
	// Saved now because EndMap clears m_bMapRunning. It decides at the end whether connected
	// clients are put back into the game.
	bool reenter = m_bMapRunning;
	if (m_bMapRunning)
		EndMap();
	else
		FreeEntities();
	m_dTime = m_Config.flMapStartTime;
	m_Globals.time = static_cast<float>(m_dTime);
	// Set before worldspawn is created, so that its export can already read the map name.
	m_Globals.mapname = AllocString(mapName ? mapName : "");
	CreateNamed("worldspawn", 0);
	for (int slot = 1; slot <= m_Config.iMaxClients; slot++)
		if (IsConnected(slot))
			SyncPlayerBox(slot);
	m_bMapRunning = true;
	m_iMapCount++;
	if (m_Dll.pfnServerActivate)
	{
		CSimGameCall call(m_pWatch);
		m_Dll.pfnServerActivate(m_pEdicts, m_iEdictCount, m_Config.iMaxClients);
	}
	else
		ErrorOnce("game table has no pfnServerActivate");
	if (reenter)
		for (int slot = 1; slot <= m_Config.iMaxClients; slot++)
			if (IsConnected(slot))
				ActivateClient(slot);
	return true;
}

void CGoldSrcSim::SetTime(float time)
{
	// Both copies must change: RunFrame steps from m_dTime and would otherwise overwrite the new
	// time with the old clock.
	m_dTime = time;
	m_Globals.time = time;
}

void CGoldSrcSim::RunFrame()
{
	if (!m_pLibrary || !m_bMapRunning)
	{
		ErrorOnce("RunFrame without a running map");
		return;
	}
	m_iFrame++;
	// Commands and answers are handled at the previous frame's time; the clock moves just before
	// pfnStartFrame.
	ExecuteCommandBuffer();
	DeliverAnswers();
	// Summed in double and narrowed afterwards, so float rounding does not build up over many
	// small steps.
	m_dTime += m_Config.flFrameTime;
	m_Globals.time = static_cast<float>(m_dTime);
	m_Globals.frametime = m_Config.flFrameTime;
	if (m_Dll.pfnStartFrame)
	{
		CSimGameCall call(m_pWatch);
		m_Dll.pfnStartFrame();
	}
	else
		ErrorOnce("game table has no pfnStartFrame");
	SendClientUpdates();
}

void CGoldSrcSim::RunFrames(int count)
{
	for (int i = 0; i < count; i++)
		RunFrame();
}

void CGoldSrcSim::EngTraceLine(const float* start, const float* end, int noMonsters, edict_t* skip, TraceResult* result)
{
	// Leaves before OnEnterTrace, so each enter the watch sees is matched by the leave at the end.
	if (!start || !end || !result)
	{
		ErrorOnce("pfnTraceLine with a null argument");
		return;
	}
	// -1 stands for no skipped entity, because 0 would mean the world.
	if (m_bDigest)
		m_Digest.AddTrace(start, end, noMonsters, skip ? IndexOf(skip) : -1);
	if (m_pWatch)
		m_pWatch->OnEnterTrace();
	// Bodies follow their entities, which the game moves at will; a trace
	// that passes through monsters needs none of them.
	if (noMonsters != ignore_monsters)
		for (int slot = 1; slot <= m_Config.iMaxClients; slot++)
			SyncPlayerBox(slot);
	int skipBox = skip ? m_World.FindByOwner(skip) : SIM_NO_BOX;
	SimTrace trace;
	m_World.TraceLine(start, end, noMonsters == ignore_monsters, skipBox, &trace);
	memset(result, 0, sizeof(*result));
	result->flFraction = trace.flFraction;
	memcpy(result->vecEndPos, trace.vecEndPos, sizeof(result->vecEndPos));
	result->fStartSolid = trace.bStartSolid ? 1 : 0;
	result->fInOpen = trace.bStartSolid ? 0 : 1;
	// pHit stays null from the memset when the line reached its end without a hit.
	if (trace.iHit != SIM_NO_BOX && trace.flFraction < 1.0f)
		result->pHit = static_cast<edict_t*>(m_World.GetBox(trace.iHit)->pOwner);
	if (m_pWatch)
		m_pWatch->OnLeaveTrace();
}
