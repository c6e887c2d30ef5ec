// Traces against the box world: world boxes belong to the world entity
// (never filtered); every other entity a line touches is put to the trace
// filter, which decides whether it can be hit.

#include "SrcSimParts.h"

#include <stdint.h>

// Box edges count as inside, and where active boxes overlap the one with the lowest index decides
// the contents. Outside them all the result is 0.
int CSrcSimTrace::GetPointContents(const Vector& position, IHandleEntity** entity)
{
	if (entity)
		*entity = nullptr;
	CSimWorld& world = m_pSim->World();
	for (int i = 0; i < world.GetCount(); i++)
	{
		const SimBox* box = world.GetBox(i);
		if (!box->bActive)
			continue;
		if (position.x >= box->vecMins[0] && position.x <= box->vecMaxs[0] && position.y >= box->vecMins[1] &&
			position.y <= box->vecMaxs[1] && position.z >= box->vecMins[2] && position.z <= box->vecMaxs[2])
			return box->bMonster ? CONTENTS_MONSTER : CONTENTS_SOLID;
	}
	return 0;
}

void CSrcSimTrace::ClipRayToEntity(const Ray_t& ray, unsigned int mask, IHandleEntity* entity, trace_t* trace)
{
	m_pSim->Error("ClipRayToEntity is not offered by this engine");
}

void CSrcSimTrace::ClipRayToCollideable(const Ray_t& ray, unsigned int mask, ICollideable*, trace_t* trace)
{
	m_pSim->Error("ClipRayToCollideable is not offered by this engine");
}

// Walks the active boxes for the nearest one the line enters, as mask, trace type and filter
// allow, then fills the result and keeps a record of the trace. The two early returns below leave
// neither a record nor a count in m_llTraces.
void CSrcSimTrace::TraceRay(const Ray_t& ray, unsigned int mask, ITraceFilter* filter, trace_t* trace)
{
	if (!trace)
	{
		m_pSim->Error("TraceRay without a result");
		return;
	}
	if (reinterpret_cast<uintptr_t>(&ray) % 16 != 0)
	{
		// The engine's vector code would fault on it; nothing is read.
		m_pSim->Error("TraceRay with a ray off its 16-byte alignment");
		*trace = trace_t();
		trace->fraction = 1.0f;
		return;
	}
	// Such a ray is reported but still traced, as a line through its centre; the extents play no
	// further part.
	if (!ray.m_IsRay || ray.m_Extents.x != 0.0f || ray.m_Extents.y != 0.0f || ray.m_Extents.z != 0.0f)
		m_pSim->Error("TraceRay with a box; this engine traces lines");
	// A filter that fails the check is dropped, and the trace goes on as TRACE_EVERYTHING with
	// nothing filtered.
	if (filter && !m_pSim->CallOk(filter, 1, "a trace filter"))
		filter = nullptr;
	float start[3] = { ray.m_Start.x + ray.m_StartOffset.x, ray.m_Start.y + ray.m_StartOffset.y, ray.m_Start.z + ray.m_StartOffset.z };
	float end[3] = { start[0] + ray.m_Delta.x, start[1] + ray.m_Delta.y, start[2] + ray.m_Delta.z };
	int type = filter ? filter->GetTraceType() : TRACE_EVERYTHING;

	SrcTraceRecord record;
	record.iFrame = m_pSim->GetFrame();
	record.vecStart = Vector{start[0], start[1], start[2]};
	record.vecEnd = Vector{end[0], end[1], end[2]};
	record.uMask = mask;
	record.iTraceType = type;
	record.iFilterCalls = 0;

	CSimWorld& world = m_pSim->World();
	world.m_llTraces++;
	IServerUnknown* worldEntity = m_pSim->EdictOf(0)->m_pUnk;
	float best = 1.0f;
	int hit = SIM_NO_BOX;
	// A mask without a bit of MASK_SOLID skips the whole loop, so the line runs to its end with
	// fraction 1.
	for (int i = 0; (mask & MASK_SOLID) && i < world.GetCount(); i++)
	{
		const SimBox* box = world.GetBox(i);
		if (!box->bActive)
			continue;
		bool isWorld = box->pOwner == worldEntity;
		if ((isWorld && type == TRACE_ENTITIES_ONLY) || (!isWorld && type == TRACE_WORLD_ONLY))
			continue;
		if (box->bMonster && !(mask & CONTENTS_MONSTER))
			continue;
		float t = SimSegmentEntersBox(start, end, box->vecMins, box->vecMaxs);
		// Only a box entered earlier than the best so far goes on; of two entered at the same
		// fraction the lower index keeps the hit.
		if (t < 0.0f || t >= best)
			continue;
		if (!isWorld && filter)
		{
			// The count depends on box order. Entity boxes entered at 0.5 and then 0.25 are both
			// put to the filter; the other way round, an accepted 0.25 spares the second call.
			record.iFilterCalls++;
			if (!m_pSim->CallOk(filter, 0, "a trace filter"))
				continue;
			if (!filter->ShouldHitEntity(static_cast<IServerUnknown*>(box->pOwner), static_cast<int>(mask)))
				continue;
		}
		// best moves only after the filter has agreed, so an entity it refuses does not hide what
		// lies behind it.
		best = t;
		hit = i;
	}

	*trace = trace_t();
	trace->startpos = record.vecStart;
	trace->fraction = best;
	// The end point lies the fraction best along the line: from x 0 to x 100 with best 0.25 it is
	// x 25.
	trace->endpos = Vector{start[0] + (end[0] - start[0]) * best, start[1] + (end[1] - start[1]) * best,
		start[2] + (end[2] - start[2]) * best};
	trace->startsolid = hit != SIM_NO_BOX && best == 0.0f;
	trace->hitgroup = 0;
	trace->hitbox = 0;
	trace->physicsbone = 0;
	trace->surface.name = "";
	if (hit != SIM_NO_BOX)
	{
		const SimBox* box = world.GetBox(hit);
		IServerUnknown* owner = static_cast<IServerUnknown*>(box->pOwner);
		trace->m_pEnt = owner->GetBaseEntity();
		trace->contents = box->bMonster ? CONTENTS_MONSTER : CONTENTS_SOLID;
		record.iHitEntity = -1;
		// EdictOf ends the search by returning null past the last entity; an owner without an
		// edict leaves the record at -1.
		for (int index = 0; m_pSim->EdictOf(index); index++)
		{
			if (m_pSim->EdictOf(index)->m_pUnk == owner)
			{
				record.iHitEntity = index;
				break;
			}
		}
	}
	else
	{
		trace->m_pEnt = nullptr;
		record.iHitEntity = -1;
	}
	record.flFraction = best;
	m_pSim->m_Traces.push_back(record);
}
