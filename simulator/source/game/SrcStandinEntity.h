/*
 * Declares one object that serves both as raw memory read by byte offset and as a set of engine
 * interfaces. The numbers hold with 4-byte pointers, one vtable pointer at byte 0 and a destructor
 * that takes two vtable slots, as in the Itanium C++ ABI. Padding arrays and empty virtual methods
 * fill the gaps, so a field or virtual method added, removed or resized among them shifts all that
 * follow. The helper objects live inside the entity, so a pointer to one goes bad when the entity
 * is freed.
 */
#ifndef VRL_SRC_STANDIN_ENTITY_H
#define VRL_SRC_STANDIN_ENTITY_H

// The stand-in game's entity: the game build's layout (fields at the byte
// offsets a plugin reads, SetTransmit in slot 20, EyePosition in slot 128),
// with a network property at byte 20 and a collideable of its own.

#include "SrcGameControl.h"

class CSrcEntity;

class CSrcNetworkProperty : public IServerNetworkable
{
public:
	IHandleEntity* GetEntityHandle() override;
	ServerClass* GetServerClass() override;
	edict_t* GetEdict() const override { return m_pEdict; }
	const char* GetClassName() const override;
	// Does nothing, because the entity's memory is released through its edict.
	void Release() override {}
	int AreaNum() const override { return 0; }
	CBaseNetworkable* GetBaseNetworkable() override { return nullptr; }
	CBaseEntity* GetBaseEntity() override;
	PVSInfo_t* GetPVSInfo() override { return nullptr; }
	~CSrcNetworkProperty() override {}

	// The vtable pointer and these 8 bytes put m_pEdict at 12 in this object, which is 20 + 12 =
	// 32 in the entity.
	void* m_pPad[2];
	edict_t* m_pEdict;        // entity byte 32
	CSrcEntity* m_pOuter;
};

class CSrcCollideable : public ICollideable
{
public:
	IHandleEntity* GetEntityHandle() override;
	const Vector& OBBMins() const override { return m_vecMins; }
	const Vector& OBBMaxs() const override { return m_vecMaxs; }
	void WorldSpaceTriggerBounds(Vector* mins, Vector* maxs) const override;
	bool TestCollision(const Ray_t&, unsigned int, trace_t&) override { return false; }
	bool TestHitboxes(const Ray_t&, unsigned int, trace_t&) override { return false; }

	CSrcEntity* m_pOuter;
	Vector m_vecMins;
	Vector m_vecMaxs;
};

class CSrcPlayerInfo : public IPlayerInfo
{
public:
	const char* GetName() override;
	int GetUserID() override;
	const char* GetNetworkIDString() override;
	int GetTeamIndex() override;
	void ChangeTeam(int team) override;
	int GetFragCount() override { return 0; }
	int GetDeathCount() override { return 0; }
	bool IsConnected() override { return true; }
	int GetArmorValue() override { return 0; }
	bool IsHLTV() override;
	bool IsPlayer() override { return true; }
	bool IsFakeClient() override;
	bool IsDead() override;
	bool IsInAVehicle() override { return false; }
	bool IsObserver() override;
	Vector GetAbsOrigin() override;
	QAngle GetAbsAngles() override { return QAngle{0.0f, 0.0f, 0.0f}; }
	Vector GetPlayerMins() override;
	Vector GetPlayerMaxs() override;
	const char* GetWeaponName() override { return ""; }
	const char* GetModelName() override { return ""; }
	int GetHealth() override;
	int GetMaxHealth() override { return 100; }
	bool IsReplay() override { return false; }

	CSrcEntity* m_pOuter;
};

// Every padding method needs its own name, as a class cannot declare the same signature twice.
// VRL_PAD10(a) pastes digits to give Pad_a0 to Pad_a9.
#define VRL_PAD(n) \
	virtual void Pad_##n() {}
#define VRL_PAD10(n) VRL_PAD(n##0) VRL_PAD(n##1) VRL_PAD(n##2) VRL_PAD(n##3) VRL_PAD(n##4) \
	VRL_PAD(n##5) VRL_PAD(n##6) VRL_PAD(n##7) VRL_PAD(n##8) VRL_PAD(n##9)

class CSrcEntity : public IServerUnknown
{
public:
	CSrcEntity();
	~CSrcEntity() override;                                          // 0, 1
	void SetRefEHandle(const CBaseEntityHandle& handle) override { m_RefHandle = handle; }
	const CBaseEntityHandle& GetRefEHandle() const override { return m_RefHandle; }
	ICollideable* GetCollideable() override { return &m_Collideable; } // 4
	IServerNetworkable* GetNetworkable() override { return &m_Network; }
	// The pointer is the entity's own address under another type, so byte offsets count from it
	// and BaseEntityToEdict can cast it back.
	CBaseEntity* GetBaseEntity() override { return reinterpret_cast<CBaseEntity*>(this); } // 6
	VRL_PAD10(a) VRL_PAD(b0) VRL_PAD(b1) VRL_PAD(b2)                 // 7 .. 19
	virtual void SetTransmit(CCheckTransmitInfo* info, bool always);  // 20
	// The ten groups of ten fill slots 21 to 120, and d0 to d6 fill 121 to 127.
	VRL_PAD10(c0) VRL_PAD10(c1) VRL_PAD10(c2) VRL_PAD10(c3) VRL_PAD10(c4)
	VRL_PAD10(c5) VRL_PAD10(c6) VRL_PAD10(c7) VRL_PAD10(c8) VRL_PAD10(c9)
	VRL_PAD(d0) VRL_PAD(d1) VRL_PAD(d2) VRL_PAD(d3) VRL_PAD(d4) VRL_PAD(d5) VRL_PAD(d6) // 21 .. 127
	virtual Vector EyePosition();                                    // 128

	unsigned char m_Pad0[16];
	CSrcNetworkProperty m_Network;      // 20 (its edict pointer at 32)
	// The network property takes 20 bytes and ends at 40; 40 + 60 = 100.
	unsigned char m_Pad1[60];
	const char* m_pszClassName;         // 100
	unsigned char m_Pad2[222];
	unsigned char m_SolidType;          // 326
	// The single byte before it ends at 327, and 327 + 133 = 460 brings the next int back to a
	// multiple of 4.
	unsigned char m_Pad3[133];
	int m_iTeam;                        // 460
	unsigned char m_Pad4[32];
	Vector m_vecVelocity;               // 496
	unsigned char m_Pad5[92];
	Vector m_vecOrigin;                 // 600
	unsigned char m_Pad6[40];
	int m_iObserverTarget;              // 652
	unsigned char m_Pad7[12];
	int m_iObserverMode;                // 668
	unsigned char m_Pad8[28];
	float m_flFlashDuration;            // 700
	float m_flFlashMaxAlpha;            // 704

	// The stand-in's own.
	CSrcCollideable m_Collideable;
	CSrcPlayerInfo m_PlayerInfo;
	CBaseEntityHandle m_RefHandle;
	// Relative to the origin; EyePosition adds the two.
	Vector m_vecEyeOffset;
	// Index of the edict, -1 until Bind sets it and also when the edict base was unknown then.
	int m_iIndex;
	int m_iHealth;
	// Decides which server class is reported and whether the entity has player info to give.
	bool m_bPlayer;
	bool m_bFake;
	bool m_bHLTV;
	char m_szClassName[64];
	char m_szPlayerName[64];
};

#undef VRL_PAD10
#undef VRL_PAD

#endif
