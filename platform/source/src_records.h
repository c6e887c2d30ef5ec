#ifndef VRL_SRC_RECORDS_H
#define VRL_SRC_RECORDS_H

// Records the engine and the game library share with a plugin, field by
// field at the engine's byte offsets (32-bit Linux).

#include "src_types.h"

class IServerNetworkable;
class IServerUnknown;
class IServerEntity;
class ICollideable;

// The engine globals.
struct CGlobalVars
{
	float realtime;
	int framecount;
	float absoluteframetime;
	float curtime;
	float frametime;
	int maxClients;
	int tickcount;
	float interval_per_tick;
	float interpolation_amount;
	int simTicksThisFrame;
	int network_protocol;
	void* pSaveData;
	bool m_bClient;
	int nTimestampNetworkingBase;
	int nTimestampRandomizeWindow;
	string_t mapname;
	int mapversion;
	string_t startspot;
	int eLoadType;
	bool bMapLoadFailed;
	bool deathmatch;
	bool coop;
	bool teamplay;
	int maxEntities;
};

// One entity slot of the engine.
struct edict_t
{
	int m_fStateFlags;
	int m_NetworkSerialNumber;
	IServerNetworkable* m_pNetworkable;
	IServerUnknown* m_pUnk;   // the entity itself for a full edict
	float freetime;

	bool IsFree() const { return (m_fStateFlags & FL_EDICT_FREE) != 0; }
	IServerNetworkable* GetNetworkable() const { return m_pNetworkable; }
	IServerUnknown* GetUnknown() const { return m_pUnk; }
	// The server entity: only a full edict has one.
	IServerEntity* GetIServerEntity() const
	{
		return (m_fStateFlags & FL_EDICT_FULL) ? reinterpret_cast<IServerEntity*>(m_pUnk) : nullptr;
	}
};

// Which edicts go to a client in one update: one bit per edict.
struct CTransmitEdicts
{
	uint32_t m_Words[MAX_EDICTS / 32];

	void Set(int index) { m_Words[index >> 5] |= 1u << (index & 31); }
	void Clear(int index) { m_Words[index >> 5] &= ~(1u << (index & 31)); }
	bool IsSet(int index) const { return (m_Words[index >> 5] >> (index & 31)) & 1u; }
};

// The transmit decision for one client's update.
struct CCheckTransmitInfo
{
	edict_t* m_pClientEnt;          // the client the update is for
	unsigned char m_PVS[8192];
	int m_nPVSSize;
	CTransmitEdicts* m_pTransmitEdict;
	CTransmitEdicts* m_pTransmitAlways;
	int m_AreasNetworked;
	int m_Areas[8];
	unsigned char m_AreaFloodNums[256];
	int m_nMapAreas;
};

// A line or box swept through the world; 16-byte aligned.
struct alignas(16) Ray_t
{
	VectorAligned m_Start;
	VectorAligned m_Delta;
	VectorAligned m_StartOffset;
	VectorAligned m_Extents;
	bool m_IsRay;
	bool m_IsSwept;

	// A line from start to end: no extents, swept unless start equals end.
	void Init(const Vector& start, const Vector& end)
	{
		m_Start = VectorAligned{start.x, start.y, start.z, 0.0f};
		m_Delta = VectorAligned{end.x - start.x, end.y - start.y, end.z - start.z, 0.0f};
		m_StartOffset = VectorAligned{0.0f, 0.0f, 0.0f, 0.0f};
		m_Extents = VectorAligned{0.0f, 0.0f, 0.0f, 0.0f};
		m_IsRay = true;
		m_IsSwept = (m_Delta.x * m_Delta.x + m_Delta.y * m_Delta.y + m_Delta.z * m_Delta.z) != 0.0f;
	}
};

struct cplane_t
{
	Vector normal;
	float dist;
	unsigned char type;
	unsigned char signbits;
	unsigned char pad[2];
};

struct csurface_t
{
	const char* name;
	short surfaceProps;
	unsigned short flags;
};

// The result of a trace.
struct CGameTrace
{
	Vector startpos;
	Vector endpos;
	cplane_t plane;
	float fraction;
	int contents;
	unsigned short dispFlags;
	bool allsolid;
	bool startsolid;
	float fractionleftsolid;
	csurface_t surface;
	int hitgroup;
	short physicsbone;
	CBaseEntity* m_pEnt;     // the entity hit (the world entity for the world)
	int hitbox;
};
typedef CGameTrace trace_t;

// Network property types.
enum SendPropType
{
	DPT_Int = 0,
	DPT_Float,
	DPT_Vector,
	DPT_VectorXY,
	DPT_String,
	DPT_Array,
	DPT_DataTable,
};

struct SendTable;

// One networked property of a server class: 80 bytes, name at 48, offset at 72.
class SendProp
{
public:
	virtual ~SendProp() {}

	const char* GetName() const { return m_pVarName; }
	int GetOffset() const { return m_Offset; }

	void* m_pMatchingRecvProp;
	int m_Type;                  // SendPropType
	int m_nBits;
	float m_fLowValue;
	float m_fHighValue;
	SendProp* m_pArrayProp;
	void* m_ArrayLengthProxy;
	int m_nElements;
	int m_ElementStride;
	const char* m_pExcludeDTName;
	const char* m_pUnknown;
	const char* m_pVarName;
	float m_fHighLowMul;
	int m_Flags;
	void* m_ProxyFn;
	void* m_DataTableProxyFn;
	SendTable* m_pDataTable;
	int m_Offset;
	const void* m_pExtraData;
};

struct SendTable
{
	SendProp* m_pProps;
	int m_nProps;
	const char* m_pNetTableName;
	void* m_pPrecalc;
	unsigned char m_Flags;

	int GetNumProps() const { return m_nProps; }
	SendProp* GetProp(int i) { return &m_pProps[i]; }
};

struct ServerClass
{
	const char* m_pNetworkName;
	SendTable* m_pTable;
	ServerClass* m_pNext;
	int m_ClassID;
	int m_InstanceBaselineIndex;

	const char* GetName() const { return m_pNetworkName; }
};

#endif
