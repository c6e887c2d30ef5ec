/*
 * Keeps a fixed array of axis-aligned boxes and finds the nearest one a line segment enters. An
 * index from AddBox stays valid until Clear, because RemoveBox only marks the box inactive and its
 * place is not reused. FindByOwner and TraceLine pass over inactive boxes, while GetBox still
 * returns them.
 */
#include "SimWorld.h"

#include <string.h>

CSimWorld::CSimWorld()
{
	Clear();
}

void CSimWorld::Clear()
{
	memset(m_Boxes, 0, sizeof(m_Boxes));
	m_iCount = 0;
	m_llTraces = 0;
}

int CSimWorld::AddBox(const float* mins, const float* maxs, const char* className, bool monster, void* owner)
{
	if (m_iCount >= SIM_MAX_BOXES)
		return SIM_NO_BOX;
	SimBox* box = &m_Boxes[m_iCount];
	memset(box, 0, sizeof(*box));
	// Longer names are cut to 31 characters; the memset above supplies the ending zero.
	strncpy(box->szClass, className, SIM_CLASS_SIZE - 1);
	box->bMonster = monster;
	box->bActive = true;
	box->pOwner = owner;
	int index = m_iCount++;
	SetBox(index, mins, maxs);
	return index;
}

void CSimWorld::SetBox(int index, const float* mins, const float* maxs)
{
	SimBox* box = GetBox(index);
	if (!box)
		return;
	for (int k = 0; k < 3; k++)
	{
		// Sorts the corners on each axis, since the slab test needs mins no greater than maxs.
		box->vecMins[k] = mins[k] < maxs[k] ? mins[k] : maxs[k];
		box->vecMaxs[k] = mins[k] < maxs[k] ? maxs[k] : mins[k];
	}
}

void CSimWorld::RemoveBox(int index)
{
	SimBox* box = GetBox(index);
	if (box)
		box->bActive = false;
}

const SimBox* CSimWorld::GetBox(int index) const
{
	if (index < 0 || index >= m_iCount)
		return 0;
	return &m_Boxes[index];
}

SimBox* CSimWorld::GetBox(int index)
{
	return const_cast<SimBox*>(static_cast<const CSimWorld*>(this)->GetBox(index));
}

int CSimWorld::FindByOwner(const void* owner) const
{
	for (int i = 0; i < m_iCount; i++)
		if (m_Boxes[i].bActive && m_Boxes[i].pOwner == owner)
			return i;
	return SIM_NO_BOX;
}

float SimSegmentEntersBox(const float* start, const float* end, const float* mins, const float* maxs)
{
	// Slab test over the three axes.
	float tEnter = 0.0f;
	float tLeave = 1.0f;
	for (int k = 0; k < 3; k++)
	{
		float d = end[k] - start[k];
		// The segment does not move along this axis, so it misses unless it already lies within
		// the slab; this also avoids dividing by zero.
		if (d == 0.0f)
		{
			if (start[k] < mins[k] || start[k] > maxs[k])
				return -1.0f;
			continue;
		}
		float t0 = (mins[k] - start[k]) / d;
		float t1 = (maxs[k] - start[k]) / d;
		// From 10 to 0 through a slab from 4 to 6, t0 is 0.6 and t1 is 0.4, so they swap to put
		// entry first.
		if (t0 > t1)
		{
			float t = t0;
			t0 = t1;
			t1 = t;
		}
		if (t0 > tEnter)
			tEnter = t0;
		if (t1 < tLeave)
			tLeave = t1;
		if (tEnter > tLeave)
			return -1.0f;
	}
	return tEnter;
}

void CSimWorld::TraceLine(const float* start, const float* end, bool ignoreMonsters, int skip, SimTrace* out) const
{
	m_llTraces++;
	out->flFraction = 1.0f;
	out->iHit = SIM_NO_BOX;
	out->bStartSolid = false;
	for (int i = 0; i < m_iCount; i++)
	{
		const SimBox* box = &m_Boxes[i];
		if (!box->bActive || i == skip || (ignoreMonsters && box->bMonster))
			continue;
		float t = SimSegmentEntersBox(start, end, box->vecMins, box->vecMaxs);
		// On a tie the lower index wins, and a box first touched at the very end is no hit.
		if (t < 0.0f || t >= out->flFraction)
			continue;
		out->flFraction = t;
		out->iHit = i;
		out->bStartSolid = (t == 0.0f);
	}
	for (int k = 0; k < 3; k++)
		out->vecEndPos[k] = start[k] + (end[k] - start[k]) * out->flFraction;
}
