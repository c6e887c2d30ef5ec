#ifndef VRL_CCVARBLOCK_H
#define VRL_CCVARBLOCK_H

#include "CSubSystem.h"

enum
{
	VRL_CVAR_TEXT = 40,   // name and value fields, 39 characters and the NUL
	VRL_MAX_CVARS = 100,
};

enum
{
	CVAR_MODE_MUSTNOTEXIST = -1,
	CVAR_MODE_EQUAL = 0,
	CVAR_MODE_MAXIMUM = 1,
	CVAR_MODE_MINIMUM = 2,
};

enum
{
	CVAR_ACTION_KICK = 1,
	CVAR_ACTION_ANNOUNCE = 2,
};

// One entry of the table. szName is the first field, so a record and a bare
// name string compare alike.
struct BlockedCvar
{
	char szName[VRL_CVAR_TEXT];
	float flValue;
	char szValue[VRL_CVAR_TEXT];
	int iMode;
	int bBuiltIn;
};

// A row of a deliverable's default table.
struct DefaultCvar
{
	const char* pszName;
	float flValue;
	const char* pszValue;
	int iMode;
};

// The default table linked into the deliverable.
extern const DefaultCvar g_DefaultCvars[];
extern const int g_iDefaultCvarCount;

// Asks every human client, one variable per frame, for the table's
// variables and kicks or announces forbidden answers.
class CCvarBlock : public CSubSystem
{
public:
	BlockedCvar m_Cvars[VRL_MAX_CVARS];
	int m_iCount;
	int m_iAction;          // 1 kick, 2 announce, other nothing
	int* m_piPending;       // per slot: next entry to ask, -1 idle
	float* m_pflNextCycle;  // per slot: time the next cycle may start

	CCvarBlock();
	~CCvarBlock();

	void RunFrame() override;
	void Init(IServerPlugin* plugin) override;
	void OnJoinGame(CPlayer* p) override;
	void OnLeaveGame(CPlayer* p) override;
	void Unload() override;
	// A new map: every client's next cycle may start at once.
	void OnNewMap();

	void OnCvarValue(CPlayer* p, const char* name, float value, const char* text, bool ok);
	void InternRegisterCvar(const char* name, float value, int mode, const char* text, int builtIn);
	void InitCvars();
	void SortCvars();
	static int _CompareFunc(const void* a, const void* b);
};

#endif
