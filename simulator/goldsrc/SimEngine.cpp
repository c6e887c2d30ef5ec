// The engine function table: plain functions that reach the active
// simulator. Every entry is filled; an entry the simulator does not serve
// records an error naming its position when a library calls it. On Windows
// the entries handed over lie in the engine module, which calls these.

#include "GoldSrcSim.h"
#include "SimEngine.h"
#ifdef _WIN32
#include "SimEngineModule.h"
#endif

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

// While this is null, calls through the table go to the idle simulator and ReportError drops its
// text.
CGoldSrcSim* g_pGoldSrcSim = nullptr;

namespace
{
// Formats in two passes: the first only measures, the second writes. A null format, an empty
// result or a formatting error gives an empty string.
__attribute__((format(printf, 1, 0))) std::string FormatV(const char* fmt, va_list args)
{
	if (!fmt)
		return std::string();
	// Measuring uses up an argument list, so it works on a copy and args stays fresh for the
	// second pass.
	va_list copy;
	va_copy(copy, args);
	int len = vsnprintf(nullptr, 0, fmt, copy);
	va_end(copy);
	if (len <= 0)
		return std::string();
	// One byte more for the terminator, cut off again below: "abc" measures 3, is written into 4
	// and is resized to 3.
	std::string text(static_cast<size_t>(len) + 1, '\0');
	vsnprintf(&text[0], text.size(), fmt, args);
	text.resize(static_cast<size_t>(len));
	return text;
}

// The caller passes no position, so each entry gets its own instance with its number N built in.
template <int N>
void Reserved()
{
	CSimEngine::ReportError("engine entry " + std::to_string(N) + " is not served by the simulator");
}

// The sequence expands to one stub per position, in table order. The bytes are copied because the
// table's members have differing function types; the size check keeps stubs and entries in step.
template <int... N>
void FillReserved(enginefuncs_t* table, std::integer_sequence<int, N...>)
{
	GsEngineReserved stubs[] = { &Reserved<N>... };
	static_assert(sizeof(stubs) == sizeof(enginefuncs_t), "one stub per entry");
	memcpy(table, stubs, sizeof(stubs));
}
} // namespace

namespace
{
// A library may call its copy of the table after its simulator is gone
// (from its own exit code, say); an idle simulator absorbs such calls.
CGoldSrcSim& ActiveSim()
{
	// Built at the first call of this function, even when a simulator is active then.
	static CGoldSrcSim s_Idle;
	return g_pGoldSrcSim ? *g_pGoldSrcSim : s_Idle;
}
} // namespace

// Looks up the simulator at each use, so a table filled earlier follows g_pGoldSrcSim when it
// changes.
#define SIM ActiveSim()

// This and the functions below are static because a table entry is a plain function pointer with
// no object to call on.
edict_t* CSimEngine::FindEntityByVars(entvars_t* pev)
{
	return SIM.EngFindEntityByVars(pev);
}

void CSimEngine::TraceLine(const float* v1, const float* v2, int noMonsters, edict_t* skip, TraceResult* ptr)
{
	SIM.EngTraceLine(v1, v2, noMonsters, skip, ptr);
}

void CSimEngine::ServerCommand(const char* str)
{
	SIM.EngServerCommand(str);
}

void CSimEngine::MessageBegin(int dest, int type, const float* origin, edict_t* ed)
{
	SIM.EngMessageBegin(dest, type, origin, ed);
}

void CSimEngine::MessageEnd()
{
	SIM.EngMessageEnd();
}

// The write functions hand over a kind, an integer, a float and a string, and set only the field
// that fits the kind. The value is passed on as given, not cut to the size of a byte here.
void CSimEngine::WriteByte(int v)
{
	SIM.EngWrite({ SimMsgWrite::BYTE, v, 0.0f, std::string() });
}

void CSimEngine::WriteChar(int v)
{
	SIM.EngWrite({ SimMsgWrite::CHAR, v, 0.0f, std::string() });
}

void CSimEngine::WriteShort(int v)
{
	SIM.EngWrite({ SimMsgWrite::SHORT, v, 0.0f, std::string() });
}

void CSimEngine::WriteLong(int v)
{
	SIM.EngWrite({ SimMsgWrite::LONG, v, 0.0f, std::string() });
}

void CSimEngine::WriteAngle(float v)
{
	SIM.EngWrite({ SimMsgWrite::ANGLE, 0, v, std::string() });
}

void CSimEngine::WriteCoord(float v)
{
	SIM.EngWrite({ SimMsgWrite::COORD, 0, v, std::string() });
}

// A null string is recorded as an empty one.
void CSimEngine::WriteString(const char* sz)
{
	SIM.EngWrite({ SimMsgWrite::STRING, 0, 0.0f, sz ? std::string(sz) : std::string() });
}

void CSimEngine::WriteEntity(int v)
{
	SIM.EngWrite({ SimMsgWrite::ENTITY, v, 0.0f, std::string() });
}

int CSimEngine::RegUserMsg(const char* name, int size)
{
	return SIM.EngRegUserMsg(name, size);
}

void CSimEngine::CVarRegister(cvar_t* cvar)
{
	SIM.EngCvarRegister(cvar);
}

float CSimEngine::CVarGetFloat(const char* name)
{
	return SIM.EngCvarGetFloat(name);
}

const char* CSimEngine::CVarGetString(const char* name)
{
	return SIM.EngCvarGetString(name);
}

void CSimEngine::CVarSetFloat(const char* name, float value)
{
	SIM.EngCvarSetFloat(name, value);
}

// Goes through SetCvar, so an unknown name creates the variable; a null value becomes empty text.
void CSimEngine::CVarSetString(const char* name, const char* value)
{
	if (name)
		SIM.SetCvar(name, value ? value : "");
}

// The variable arguments are turned into finished text here, since the simulator's method takes a
// string.
void CSimEngine::AlertMessage(int type, const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	std::string text = FormatV(fmt, args);
	va_end(args);
	SIM.EngAlert(type, text);
}

void* CSimEngine::PvAllocEntPrivateData(edict_t* edict, int32_t cb)
{
	return SIM.EngAllocPrivate(edict, cb);
}

void CSimEngine::FreeEntPrivateData(edict_t* edict)
{
	SIM.EngFreePrivate(edict);
}

int CSimEngine::IndexOfEdict(const edict_t* edict)
{
	return SIM.IndexOf(edict);
}

edict_t* CSimEngine::PEntityOfEntIndex(int index)
{
	return SIM.EdictAt(index);
}

void CSimEngine::ClientPrintf(edict_t* edict, int type, const char* msg)
{
	SIM.EngClientPrintf(edict, type, msg);
}

void CSimEngine::ServerPrint(const char* msg)
{
	// Kept twice: as a separate entry for each call, and joined to the running console text.
	SIM.m_ServerPrints.push_back(msg ? msg : "");
	SIM.Print(msg ? msg : "");
}

// The pointer leads into the current command's state, which ExecuteLine replaces and later
// restores, so it does not hold beyond that command.
const char* CSimEngine::CmdArgs()
{
	return SIM.m_Cmd.strArgs.c_str();
}

const char* CSimEngine::CmdArgv(int i)
{
	return SIM.EngCmdArgv(i);
}

// The command name counts as a word, so a command without arguments gives 1.
int CSimEngine::CmdArgc()
{
	return static_cast<int>(SIM.m_Cmd.Words.size());
}

// A longer name is cut to 511 characters and the terminator.
void CSimEngine::GetGameDir(char* buffer)
{
	if (!buffer)
		return;
	// Callers give 512 bytes.
	snprintf(buffer, 512, "%s", SIM.m_Config.strGameDir.c_str());
}

char* CSimEngine::GetInfoKeyBuffer(edict_t* edict)
{
	return SIM.EngInfoKeyBuffer(edict);
}

char* CSimEngine::InfoKeyValue(char* buffer, const char* key)
{
	return SIM.EngInfoKeyValue(buffer, key);
}

int CSimEngine::IsDedicatedServer()
{
	return SIM.m_Config.bDedicated ? 1 : 0;
}

int CSimEngine::GetPlayerUserId(edict_t* edict)
{
	return SIM.EngUserId(edict);
}

void CSimEngine::GetPlayerStats(const edict_t* edict, int* ping, int* loss)
{
	SIM.EngGetPlayerStats(edict, ping, loss);
}

void CSimEngine::AddServerCommand(const char* name, void (*handler)())
{
	SIM.EngAddServerCommand(name, handler);
}

const char* CSimEngine::GetPlayerAuthId(edict_t* edict)
{
	return SIM.EngAuthId(edict);
}

edict_t* CSimEngine::CreateFakeClient(const char* netname)
{
	return SIM.EngCreateFakeClient(netname);
}

// This form carries no request id, so it passes 0, and false sets it apart from the form below,
// which passes true.
void CSimEngine::QueryClientCvarValue(const edict_t* edict, const char* name)
{
	SIM.EngQueryCvar(edict, name, 0, false);
}

void CSimEngine::QueryClientCvarValue2(const edict_t* edict, const char* name, int requestId)
{
	SIM.EngQueryCvar(edict, name, requestId, true);
}

void CSimEngine::ReportError(const std::string& text)
{
	// Tests the global instead of using SIM, so an error with no active simulator is dropped
	// rather than stored in the idle one.
	if (g_pGoldSrcSim)
		g_pGoldSrcSim->ErrorOnce(text);
}

bool CSimEngine::FillTable(enginefuncs_t* table, std::string* error)
{
#ifdef _WIN32
	// The program's own functions go into a local table, and the caller receives the module's
	// entries for them. This path can fail, while the other one returns true and leaves error
	// untouched.
	enginefuncs_t functions;
	FillFunctions(&functions);
	return SimEngineModuleEntries(functions, table, error);
#else
	FillFunctions(table);
	return true;
#endif
}

void CSimEngine::FillFunctions(enginefuncs_t* table)
{
	// The stubs must come first, as they cover the whole table and would overwrite the real
	// functions. A function with no assignment below keeps its stub and reports an error when
	// called.
	FillReserved(table, std::make_integer_sequence<int, GS_ENGINE_FUNCS_COUNT>());
	table->pfnFindEntityByVars = FindEntityByVars;
	table->pfnTraceLine = TraceLine;
	table->pfnServerCommand = ServerCommand;
	table->pfnMessageBegin = MessageBegin;
	table->pfnMessageEnd = MessageEnd;
	table->pfnWriteByte = WriteByte;
	table->pfnWriteChar = WriteChar;
	table->pfnWriteShort = WriteShort;
	table->pfnWriteLong = WriteLong;
	table->pfnWriteAngle = WriteAngle;
	table->pfnWriteCoord = WriteCoord;
	table->pfnWriteString = WriteString;
	table->pfnWriteEntity = WriteEntity;
	table->pfnRegUserMsg = RegUserMsg;
	table->pfnCVarRegister = CVarRegister;
	table->pfnCVarGetFloat = CVarGetFloat;
	table->pfnCVarGetString = CVarGetString;
	table->pfnCVarSetFloat = CVarSetFloat;
	table->pfnCVarSetString = CVarSetString;
	table->pfnAlertMessage = AlertMessage;
	table->pfnPvAllocEntPrivateData = PvAllocEntPrivateData;
	table->pfnFreeEntPrivateData = FreeEntPrivateData;
	table->pfnIndexOfEdict = IndexOfEdict;
	table->pfnPEntityOfEntIndex = PEntityOfEntIndex;
	table->pfnClientPrintf = ClientPrintf;
	table->pfnServerPrint = ServerPrint;
	table->pfnCmd_Args = CmdArgs;
	table->pfnCmd_Argv = CmdArgv;
	table->pfnCmd_Argc = CmdArgc;
	table->pfnGetGameDir = GetGameDir;
	table->pfnGetInfoKeyBuffer = GetInfoKeyBuffer;
	table->pfnInfoKeyValue = InfoKeyValue;
	table->pfnGetPlayerUserId = GetPlayerUserId;
	table->pfnIsDedicatedServer = IsDedicatedServer;
	table->pfnGetPlayerStats = GetPlayerStats;
	table->pfnAddServerCommand = AddServerCommand;
	table->pfnCreateFakeClient = CreateFakeClient;
	table->pfnGetPlayerAuthId = GetPlayerAuthId;
	table->pfnQueryClientCvarValue = QueryClientCvarValue;
	table->pfnQueryClientCvarValue2 = QueryClientCvarValue2;
}

namespace
{
enum
{
	TAIL_TRAP_SIZE = 64,
	TAIL_TRAP_BYTE = 0xCC, // int3
	TAIL_LOW_ADDRESS = 0x40,
};

#ifdef _WIN32
static_assert(SIM_ENGINE_DATA_SIZE == TAIL_TRAP_SIZE, "one size of trap bytes");

// Data of the engine's module, where the bytes after a table may point.
unsigned char* TailData()
{
	return SimEngineModuleData();
}
#else
unsigned char* TailData()
{
	// Static, because the table keeps pointers into these bytes after the call. They are filled
	// again each time.
	static unsigned char s_Data[TAIL_TRAP_SIZE];
	memset(s_Data, TAIL_TRAP_BYTE, sizeof(s_Data));
	return s_Data;
}
#endif

unsigned char* TailHeap()
{
	// Allocated once and kept, since filled tables go on pointing into it. If the allocation fails
	// the result is null, and FillShortTail picks another kind of pointer.
	static unsigned char* s_pHeap = static_cast<unsigned char*>(calloc(TAIL_TRAP_SIZE, 1));
	if (s_pHeap)
		memset(s_pHeap, TAIL_TRAP_BYTE, TAIL_TRAP_SIZE);
	return s_pHeap;
}
} // namespace

// Overwrites the entries from first to the end and leaves the earlier ones as they are; a first at
// or past the table's size changes nothing.
void CSimEngine::FillShortTail(enginefuncs_t* table, int first)
{
	static_assert(sizeof(enginefuncs_t) == GS_ENGINE_FUNCS_COUNT * sizeof(void*), "one pointer per entry");
	unsigned char* data = TailData();
	unsigned char* heap = TailHeap();
	char* entries = reinterpret_cast<char*>(table);
	for (int i = first > 0 ? first : 0; i < GS_ENGINE_FUNCS_COUNT; i++)
	{
		int n = i - first;
		uintptr_t value;
		// The kinds take turns by n. With 4-byte pointers, n = 0 gives data + 0, n = 1 gives heap
		// + 1, n = 2 gives 0x40 + 8 = 0x48, and n = 3 is data + 3 again. The remainder by
		// TAIL_TRAP_SIZE keeps the first two inside their blocks. Without data its turn goes to
		// the heap, and without heap to the low address.
		if (n % 3 == 0 && data)
			value = reinterpret_cast<uintptr_t>(data) + n % TAIL_TRAP_SIZE;
		else if (n % 3 != 2 && heap)
			value = reinterpret_cast<uintptr_t>(heap) + n % TAIL_TRAP_SIZE;
		else
			value = TAIL_LOW_ADDRESS + static_cast<uintptr_t>(n) * sizeof(void*);
		// Copied as bytes, since the value is an integer and the entries are function pointers of
		// various types.
		memcpy(entries + i * sizeof(void*), &value, sizeof(void*));
	}
}
