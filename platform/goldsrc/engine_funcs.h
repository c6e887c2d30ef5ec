/*
 * Lays out the calls a game library or plugin can make into the engine as one struct of function
 * pointers. The type serves both directions: GiveFnptrsToDll receives it from the engine, and
 * GetEngineFunctions hands out one that holds hooks. Several typed entries work in a sequence or a
 * pair: a message is opened, written and closed, a command's words are counted and then read, and
 * a client's variable is asked for here and answered through NEW_DLL_FUNCTIONS.
 */
#ifndef VRL_GS_ENGINE_FUNCS_H
#define VRL_GS_ENGINE_FUNCS_H

// The engine's function table, as the engine hands it to the game library's
// GiveFnptrsToDll: 157 entries, one function pointer each, interface version
// GS_ENGINE_INTERFACE_VERSION. Every entry sits at a fixed position (given in
// the comment); callers and hooks rely on the position, not on the name.
// Entries this project neither calls nor serves in its simulator are kept
// as untyped placeholders.

#include "engine_api.h"

// Holds a slot open at the width of a function pointer. It is not the entry's real signature, so
// give the member its proper type before calling through it.
typedef void (*GsEngineReserved)(void);

// Member order is the binary interface. GS_ENGINE_POS divides a member's offset by the pointer
// size: with 4-byte pointers pfnTraceLine lies at offset 124, which gives 31. Type a placeholder
// in place; adding or removing a member shifts the ones after it.
struct enginefuncs_t
{
	GsEngineReserved pfnEngineReserved0; // 0
	GsEngineReserved pfnEngineReserved1; // 1
	GsEngineReserved pfnEngineReserved2; // 2
	GsEngineReserved pfnEngineReserved3; // 3
	GsEngineReserved pfnEngineReserved4; // 4
	GsEngineReserved pfnEngineReserved5; // 5
	GsEngineReserved pfnEngineReserved6; // 6
	GsEngineReserved pfnEngineReserved7; // 7
	GsEngineReserved pfnEngineReserved8; // 8
	GsEngineReserved pfnEngineReserved9; // 9
	GsEngineReserved pfnEngineReserved10; // 10
	GsEngineReserved pfnEngineReserved11; // 11
	GsEngineReserved pfnEngineReserved12; // 12
	GsEngineReserved pfnEngineReserved13; // 13
	GsEngineReserved pfnEngineReserved14; // 14
	GsEngineReserved pfnEngineReserved15; // 15
	GsEngineReserved pfnEngineReserved16; // 16
	GsEngineReserved pfnEngineReserved17; // 17
	GsEngineReserved pfnEngineReserved18; // 18
	GsEngineReserved pfnEngineReserved19; // 19
	GsEngineReserved pfnEngineReserved20; // 20
	GsEngineReserved pfnEngineReserved21; // 21
	GsEngineReserved pfnEngineReserved22; // 22
	GsEngineReserved pfnEngineReserved23; // 23
	GsEngineReserved pfnEngineReserved24; // 24
	GsEngineReserved pfnEngineReserved25; // 25
	GsEngineReserved pfnEngineReserved26; // 26
	GsEngineReserved pfnEngineReserved27; // 27
	GsEngineReserved pfnEngineReserved28; // 28
	GsEngineReserved pfnEngineReserved29; // 29
	GsEngineReserved pfnEngineReserved30; // 30
	// v1 and v2 each point to three floats, the start and the end of the line. The result goes
	// into the caller's TraceResult, and pentToSkip is the entity the trace passes through,
	// commonly the one it starts from.
	void (*pfnTraceLine)(const float* v1, const float* v2, int fNoMonsters, edict_t* pentToSkip, TraceResult* ptr); // 31
	GsEngineReserved pfnEngineReserved32; // 32
	GsEngineReserved pfnEngineReserved33; // 33
	GsEngineReserved pfnEngineReserved34; // 34
	GsEngineReserved pfnEngineReserved35; // 35
	GsEngineReserved pfnEngineReserved36; // 36
	GsEngineReserved pfnEngineReserved37; // 37
	GsEngineReserved pfnEngineReserved38; // 38
	// End the text with a newline or a semicolon, or the next text appended runs into it. The
	// command runs when the engine works through the buffer, so its effect is not visible on
	// return.
	void (*pfnServerCommand)(const char* str); // 39: appends a line to the command buffer
	GsEngineReserved pfnEngineReserved40; // 40
	GsEngineReserved pfnEngineReserved41; // 41
	GsEngineReserved pfnEngineReserved42; // 42
	GsEngineReserved pfnEngineReserved43; // 43
	GsEngineReserved pfnEngineReserved44; // 44
	GsEngineReserved pfnEngineReserved45; // 45
	// Opens the one current message: the write calls take no handle and add to it until
	// pfnMessageEnd, so a second message must not be started in between.
	void (*pfnMessageBegin)(int msg_dest, int msg_type, const float* pOrigin, edict_t* ed); // 46
	void (*pfnMessageEnd)(void); // 47
	// The client receives bare values without types, so the order and widths written must match
	// what its handler reads. Only the low 8 bits travel: 300 arrives as 44.
	void (*pfnWriteByte)(int iValue); // 48
	void (*pfnWriteChar)(int iValue); // 49
	void (*pfnWriteShort)(int iValue); // 50
	void (*pfnWriteLong)(int iValue); // 51
	// Travels as one byte in steps of 360/256 degrees, so 90 is sent as 64.
	void (*pfnWriteAngle)(float flValue); // 52
	// Travels as a 16-bit number of eighths of a unit, so 100.3 arrives as 100.25.
	void (*pfnWriteCoord)(float flValue); // 53
	void (*pfnWriteString)(const char* sz); // 54
	void (*pfnWriteEntity)(int iValue); // 55
	// The engine links the caller's own record into its list, so the record must live as long as
	// the variable is in use, normally as a static.
	void (*pfnCVarRegister)(cvar_t* pCvar); // 56
	float (*pfnCVarGetFloat)(const char* szVarName); // 57
	const char* (*pfnCVarGetString)(const char* szVarName); // 58
	void (*pfnCVarSetFloat)(const char* szVarName, float flValue); // 59: a whole number is written without decimals
	void (*pfnCVarSetString)(const char* szVarName, const char* szValue); // 60: sets a server variable directly
	// A printf-style format: pass outside text as an argument to "%s", since a percent sign in
	// szFmt itself is read as a conversion.
	void (*pfnAlertMessage)(int atype, const char* szFmt, ...); // 61
	GsEngineReserved pfnEngineReserved62; // 62
	void* (*pfnPvAllocEntPrivateData)(edict_t* pEdict, int32_t cb); // 63: zero-filled, owned by the engine
	GsEngineReserved pfnEngineReserved64; // 64
	void (*pfnFreeEntPrivateData)(edict_t* pEdict); // 65
	GsEngineReserved pfnEngineReserved66; // 66
	GsEngineReserved pfnEngineReserved67; // 67
	GsEngineReserved pfnEngineReserved68; // 68
	GsEngineReserved pfnEngineReserved69; // 69
	GsEngineReserved pfnEngineReserved70; // 70
	// The inverse of pfnPEntityOfEntIndex; the world has index 0 and client slots start at 1.
	int (*pfnIndexOfEdict)(const edict_t* pEdict); // 71
	edict_t* (*pfnPEntityOfEntIndex)(int iEntIndex); // 72
	edict_t* (*pfnFindEntityByVars)(entvars_t* pvars); // 73: the entity that owns these variables
	GsEngineReserved pfnEngineReserved74; // 74
	// iSize is the payload in bytes, or -1 for a message of varying length. The number returned is
	// what pfnMessageBegin takes as msg_type.
	int (*pfnRegUserMsg)(const char* pszName, int iSize); // 75: the next user message number, 0 when refused
	GsEngineReserved pfnEngineReserved76; // 76
	GsEngineReserved pfnEngineReserved77; // 77
	GsEngineReserved pfnEngineReserved78; // 78
	GsEngineReserved pfnEngineReserved79; // 79
	void (*pfnClientPrintf)(edict_t* pEdict, int ptype, const char* szMsg); // 80
	void (*pfnServerPrint)(const char* szMsg); // 81
	const char* (*pfnCmd_Args)(void); // 82
	const char* (*pfnCmd_Argv)(int argc); // 83: "" past the last word
	// Counts the command word as well: "say hello" gives 2, and the text after the command starts
	// at pfnCmd_Argv(1).
	int (*pfnCmd_Argc)(void); // 84
	GsEngineReserved pfnEngineReserved85; // 85
	GsEngineReserved pfnEngineReserved86; // 86
	GsEngineReserved pfnEngineReserved87; // 87
	GsEngineReserved pfnEngineReserved88; // 88
	GsEngineReserved pfnEngineReserved89; // 89
	GsEngineReserved pfnEngineReserved90; // 90
	GsEngineReserved pfnEngineReserved91; // 91
	GsEngineReserved pfnEngineReserved92; // 92
	GsEngineReserved pfnEngineReserved93; // 93
	GsEngineReserved pfnEngineReserved94; // 94
	GsEngineReserved pfnEngineReserved95; // 95
	GsEngineReserved pfnEngineReserved96; // 96
	GsEngineReserved pfnEngineReserved97; // 97
	GsEngineReserved pfnEngineReserved98; // 98
	// No buffer size is passed, so the caller must provide room for the whole name.
	void (*pfnGetGameDir)(char* szGetGameDir); // 99
	GsEngineReserved pfnEngineReserved100; // 100
	GsEngineReserved pfnEngineReserved101; // 101
	GsEngineReserved pfnEngineReserved102; // 102
	edict_t* (*pfnCreateFakeClient)(const char* netname); // 103: a client slot without a connection, or null
	GsEngineReserved pfnEngineReserved104; // 104
	GsEngineReserved pfnEngineReserved105; // 105
	char* (*pfnGetInfoKeyBuffer)(edict_t* e); // 106: null gives the local info, the world the server info, a client his user info
	// Takes the buffer from pfnGetInfoKeyBuffer. Copy the value if it is needed beyond the next
	// few lookups, because the engine reuses the storage.
	char* (*pfnInfoKeyValue)(char* infobuffer, const char* key); // 107: "" for a key the buffer lacks
	GsEngineReserved pfnEngineReserved108; // 108
	GsEngineReserved pfnEngineReserved109; // 109
	GsEngineReserved pfnEngineReserved110; // 110
	GsEngineReserved pfnEngineReserved111; // 111
	GsEngineReserved pfnEngineReserved112; // 112
	int (*pfnGetPlayerUserId)(edict_t* e); // 113
	GsEngineReserved pfnEngineReserved114; // 114
	int (*pfnIsDedicatedServer)(void); // 115
	GsEngineReserved pfnEngineReserved116; // 116
	GsEngineReserved pfnEngineReserved117; // 117
	GsEngineReserved pfnEngineReserved118; // 118
	GsEngineReserved pfnEngineReserved119; // 119
	GsEngineReserved pfnEngineReserved120; // 120
	GsEngineReserved pfnEngineReserved121; // 121
	GsEngineReserved pfnEngineReserved122; // 122
	GsEngineReserved pfnEngineReserved123; // 123
	GsEngineReserved pfnEngineReserved124; // 124
	GsEngineReserved pfnEngineReserved125; // 125
	GsEngineReserved pfnEngineReserved126; // 126
	GsEngineReserved pfnEngineReserved127; // 127
	GsEngineReserved pfnEngineReserved128; // 128
	GsEngineReserved pfnEngineReserved129; // 129
	GsEngineReserved pfnEngineReserved130; // 130
	GsEngineReserved pfnEngineReserved131; // 131
	GsEngineReserved pfnEngineReserved132; // 132
	GsEngineReserved pfnEngineReserved133; // 133
	GsEngineReserved pfnEngineReserved134; // 134
	GsEngineReserved pfnEngineReserved135; // 135
	GsEngineReserved pfnEngineReserved136; // 136
	GsEngineReserved pfnEngineReserved137; // 137
	GsEngineReserved pfnEngineReserved138; // 138
	void (*pfnGetPlayerStats)(const edict_t* pClient, int* ping, int* packet_loss); // 139
	// The callback gets no arguments and reads its words through pfnCmd_Argc and pfnCmd_Argv. Its
	// code must stay loaded while the command exists.
	void (*pfnAddServerCommand)(const char* cmd_name, void (*function)(void)); // 140
	GsEngineReserved pfnEngineReserved141; // 141
	GsEngineReserved pfnEngineReserved142; // 142
	const char* (*pfnGetPlayerAuthId)(edict_t* e); // 143: "BOT" for bots, "HLTV" for relays
	GsEngineReserved pfnEngineReserved144; // 144
	GsEngineReserved pfnEngineReserved145; // 145
	GsEngineReserved pfnEngineReserved146; // 146
	GsEngineReserved pfnEngineReserved147; // 147
	GsEngineReserved pfnEngineReserved148; // 148
	GsEngineReserved pfnEngineReserved149; // 149
	GsEngineReserved pfnEngineReserved150; // 150
	GsEngineReserved pfnEngineReserved151; // 151
	GsEngineReserved pfnEngineReserved152; // 152
	GsEngineReserved pfnEngineReserved153; // 153
	GsEngineReserved pfnEngineReserved154; // 154
	// The answer carries the player and the value but no variable name, so two open queries to one
	// player cannot be told apart by it.
	void (*pfnQueryClientCvarValue)(const edict_t* player, const char* cvarName); // 155: answered later through pfnCvarValue
	// requestID and the variable name come back with the answer, which lets the caller match
	// several open queries.
	void (*pfnQueryClientCvarValue2)(const edict_t* player, const char* cvarName, int requestID); // 156: answered later through pfnCvarValue2
};

#endif
