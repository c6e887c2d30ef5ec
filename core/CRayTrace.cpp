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

int VerdictOf(const char* name)
{
	for (int i = 0; i < KNOWN_NAMES; i++)
		if (s_pszKnownName[i] == name)
			return s_KnownVerdict[i];
	int verdict = Judge(name);
	s_pszKnownName[s_iNextKnown] = name;
	s_KnownVerdict[s_iNextKnown] = (unsigned char)verdict;
	s_iNextKnown = (s_iNextKnown + 1) % KNOWN_NAMES;
	return verdict;
}
} // namespace

void CRayTrace::ForgetClassNames()
{
	for (int i = 0; i < KNOWN_NAMES; i++)
		s_pszKnownName[i] = 0;
	s_iNextKnown = 0;
}

bool CRayTrace::TraceWall(const float* start, const float* end, CPlayer* skip)
{
	m_pvecTarget = end;
	m_iDepth = 1;
	TraceLine(start, end, EntityOf(skip));
	// Written so that a fraction that does not compare counts as clear.
	if (m_flFraction < 1.0f)
		return DidHitWorld();
	return false;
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

bool CRayTrace::DidHitWorld()
{
	// Each entity passed through leads to the next trace of the test
	// (TraceWallIntern's steps, as a loop).
	for (;;)
	{
		// A hit without an entity can only be the world.
		if (!m_pHit)
			return true;
		int verdict = VerdictOf(ClassNameOf(m_pHit));
		if (verdict == VERDICT_BLOCKED)
			return true;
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
