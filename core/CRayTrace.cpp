#include "CRayTrace.h"

namespace
{
enum Verdict
{
	VERDICT_BLOCKED,
	VERDICT_CLEAR,
	VERDICT_PASS,
};

// A map has a handful of class names: each text is judged once and then
// found by its address.
enum
{
	KNOWN_NAMES = 8,
};
const char* s_pszKnownName[KNOWN_NAMES];
unsigned char s_KnownVerdict[KNOWN_NAMES];
int s_iNextKnown;

int Judge(const char* name)
{
	if (CRayTrace::ClassNameIs(name, "worldspawn"))
		return VERDICT_BLOCKED;
	if (CRayTrace::ClassNameIs(name, "func_door_rotating"))
		return VERDICT_BLOCKED;
	if (CRayTrace::ClassNameIs(name, "player"))
		return VERDICT_CLEAR;
	return VERDICT_PASS;
}

// A name not met before: judged, and kept in the place of the oldest.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
int Learn(const char* name)
{
	int verdict = Judge(name);
	s_pszKnownName[s_iNextKnown] = name;
	s_KnownVerdict[s_iNextKnown] = (unsigned char)verdict;
	s_iNextKnown = (s_iNextKnown + 1) % KNOWN_NAMES;
	return verdict;
}

int VerdictOf(const char* name)
{
	for (int i = 0; i < KNOWN_NAMES; i++)
		if (s_pszKnownName[i] == name)
			return s_KnownVerdict[i];
	return Learn(name);
}
} // namespace

const char* CRayTrace::s_pszBlockingName;
edict_t* CRayTrace::s_pBlockingHit;

void CRayTrace::ForgetClassNames()
{
	for (int i = 0; i < KNOWN_NAMES; i++)
		s_pszKnownName[i] = 0;
	s_iNextKnown = 0;
	s_pszBlockingName = 0;
	s_pBlockingHit = 0;
}

bool CRayTrace::TraceWall(CPlayer* from, const float* end)
{
	return TraceWall(StartOf(from), end, from);
}

bool CRayTrace::TraceWallIntern(const float* start, const float* end, void* skip)
{
	if (m_iDepth < 0 || m_iDepth >= MAX_TRACES)
		return true;
	m_iDepth++;
	TraceLine(start, end, skip);
	if (m_flFraction < 1.0f)
		return DidHitWorld();
	return false;
}

bool CRayTrace::IsRestBlockedFrom(edict_t* hit, const float* endPos, const float* target, int depth)
{
	CRayTrace rest;
	rest.m_pHit = hit;
	rest.m_pvecEndPos = endPos;
	rest.m_pvecTarget = target;
	rest.m_flFraction = 0.0f;
	rest.m_iDepth = depth;
	return rest.IsRestBlocked();
}

bool CRayTrace::IsRestBlocked()
{
	// Each entity passed through leads to the next trace of the test
	// (TraceWallIntern's steps, as a loop).
	for (;;)
	{
		// A hit without an entity can only be the world.
		if (!m_pHit)
			return true;
		const char* name = ClassNameOf(m_pHit);
		int verdict = VerdictOf(name);
		if (verdict == VERDICT_BLOCKED)
		{
			s_pszBlockingName = name;
			s_pBlockingHit = m_pHit;
			return true;
		}
		if (verdict == VERDICT_CLEAR)
			return false;
		if (m_iDepth < 0 || m_iDepth >= MAX_TRACES)
			return true;
		m_iDepth++;
		TraceLine(m_pvecEndPos, m_pvecTarget, m_pHit);
		if (!(m_flFraction < 1.0f))
			return false;
	}
}
