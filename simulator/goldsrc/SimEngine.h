#ifndef VRL_SIMENGINE_H
#define VRL_SIMENGINE_H

// The simulator's engine functions, as the table holds them.

#include "goldsrc_api.h"

#include <string>

class CGoldSrcSim;
extern CGoldSrcSim* g_pGoldSrcSim; // the active simulator, set by Load

struct CSimEngine
{
	// The table as the engine hands it over; false with the reason in error
	// when it cannot be made.
	static bool FillTable(enginefuncs_t* table, std::string* error);
	static void FillFunctions(enginefuncs_t* table);
	// An older engine's table ends before entry first, and a library's copy
	// of 157 entries reads on into whatever follows it: the tail is filled
	// with pointers outside the engine's code (into the engine module's
	// data, onto the heap, to a low address). Each points at breakpoint
	// bytes or at nothing, so a call through one stops the process.
	static void FillShortTail(enginefuncs_t* table, int first);
	static void ReportError(const std::string& text);

	static edict_t* FindEntityByVars(entvars_t* pev);
	static void TraceLine(const float* v1, const float* v2, int noMonsters, edict_t* skip, TraceResult* ptr);
	static void ServerCommand(const char* str);
	static void MessageBegin(int dest, int type, const float* origin, edict_t* ed);
	static void MessageEnd();
	static void WriteByte(int v);
	static void WriteChar(int v);
	static void WriteShort(int v);
	static void WriteLong(int v);
	static void WriteAngle(float v);
	static void WriteCoord(float v);
	static void WriteString(const char* sz);
	static void WriteEntity(int v);
	static int RegUserMsg(const char* name, int size);
	static void CVarRegister(cvar_t* cvar);
	static float CVarGetFloat(const char* name);
	static const char* CVarGetString(const char* name);
	static void CVarSetFloat(const char* name, float value);
	static void CVarSetString(const char* name, const char* value);
	static void AlertMessage(int type, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
	static void* PvAllocEntPrivateData(edict_t* edict, int32_t cb);
	static void FreeEntPrivateData(edict_t* edict);
	static int IndexOfEdict(const edict_t* edict);
	static edict_t* PEntityOfEntIndex(int index);
	static void ClientPrintf(edict_t* edict, int type, const char* msg);
	static void ServerPrint(const char* msg);
	static const char* CmdArgs();
	static const char* CmdArgv(int i);
	static int CmdArgc();
	static void GetGameDir(char* buffer);
	static char* GetInfoKeyBuffer(edict_t* edict);
	static char* InfoKeyValue(char* buffer, const char* key);
	static int GetPlayerUserId(edict_t* edict);
	static int IsDedicatedServer();
	static void GetPlayerStats(const edict_t* edict, int* ping, int* loss);
	static void AddServerCommand(const char* name, void (*handler)());
	static const char* GetPlayerAuthId(edict_t* edict);
	static edict_t* CreateFakeClient(const char* netname);
	static void QueryClientCvarValue(const edict_t* edict, const char* name);
	static void QueryClientCvarValue2(const edict_t* edict, const char* name, int requestId);
};

#endif
