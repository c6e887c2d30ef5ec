#ifndef VRL_SRC_ENTITY_H
#define VRL_SRC_ENTITY_H

// The entity side as the engine and a plugin see it: the handle, unknown,
// networkable and collideable faces, and the game build's entity layout
// (byte offsets and virtual slots of the game's entity class).

#include "src_records.h"

class IHandleEntity
{
public:
	virtual ~IHandleEntity() {}
	virtual void SetRefEHandle(const CBaseEntityHandle& handle) = 0;
	virtual const CBaseEntityHandle& GetRefEHandle() const = 0;
};

class IServerUnknown : public IHandleEntity
{
public:
	virtual ICollideable* GetCollideable() = 0;
	virtual IServerNetworkable* GetNetworkable() = 0;
	virtual CBaseEntity* GetBaseEntity() = 0;
};

class IServerEntity : public IServerUnknown
{
public:
	virtual int GetModelIndex() const = 0;
	virtual string_t GetModelName() const = 0;
	virtual void SetModelIndex(int index) = 0;
};

class CBaseNetworkable;
struct PVSInfo_t;

class IServerNetworkable
{
public:
	virtual IHandleEntity* GetEntityHandle() = 0;
	virtual ServerClass* GetServerClass() = 0;
	virtual edict_t* GetEdict() const = 0;
	virtual const char* GetClassName() const = 0;
	virtual void Release() = 0;
	virtual int AreaNum() const = 0;
	virtual CBaseNetworkable* GetBaseNetworkable() = 0;
	virtual CBaseEntity* GetBaseEntity() = 0;
	virtual PVSInfo_t* GetPVSInfo() = 0;

protected:
	virtual ~IServerNetworkable() {}
};

class ICollideable
{
public:
	virtual IHandleEntity* GetEntityHandle() = 0;
	virtual const Vector& OBBMins() const = 0;   // relative to the origin
	virtual const Vector& OBBMaxs() const = 0;
	virtual void WorldSpaceTriggerBounds(Vector* mins, Vector* maxs) const = 0;
	virtual bool TestCollision(const Ray_t& ray, unsigned int mask, trace_t& trace) = 0;
	virtual bool TestHitboxes(const Ray_t& ray, unsigned int mask, trace_t& trace) = 0;

protected:
	~ICollideable() {}
};

// The game build's entity object ("CCSPlayer" and every other class):
// fields read by byte offset.
enum
{
	SRC_ENT_NETWORK_OFFSET = 20,         // the network property (IServerNetworkable)
	SRC_ENT_EDICT_OFFSET = 32,           // edict_t*, inside the network property
	SRC_ENT_CLASSNAME_OFFSET = 100,      // const char* class name
	SRC_ENT_SOLID_OFFSET = 326,          // unsigned char; solid when SOLID_BBOX
	SRC_ENT_TEAM_OFFSET = 460,           // int team number
	SRC_ENT_VELOCITY_OFFSET = 496,       // float[3]
	SRC_ENT_ORIGIN_OFFSET = 600,         // float[3]
	SRC_ENT_OBSERVER_TARGET_OFFSET = 652, // int index of the player watched
	SRC_ENT_OBSERVER_MODE_OFFSET = 668,  // int observer mode
};

// Virtual slots of the game's entity class beyond IServerUnknown's.
enum
{
	SRC_ENT_SLOT_SETTRANSMIT = 20,  // void SetTransmit(CCheckTransmitInfo*, bool always)
	SRC_ENT_SLOT_EYEPOSITION = 128, // Vector EyePosition(), by value
};

#endif
