#ifndef VRL_CRAYTRACE_H
#define VRL_CRAYTRACE_H

struct edict_t;
class CPlayer;

// One line-of-sight test, kept on the caller's stack. Every form returns
// true when the line is blocked for sight and false when it is clear.
//
// The walk is the core's (core/CRayTrace.cpp): one trace; nothing hit is
// clear; the class name of the entity hit decides: the world and rotating
// doors block, a player is clear, anything else is passed through by a
// further trace from the hit point, at most MAX_TRACES traces in a test.
// Each binding gives the engine's part, the members marked below.
class CRayTrace
{
public:
	enum
	{
		MAX_TRACES = 5, // a line that would need more counts as blocked
	};

	edict_t* m_pHit;           // entity hit by the last trace
	const float* m_pvecEndPos; // end point of the last trace
	const float* m_pvecTarget; // end point of the whole test
	float m_flFraction;        // free part of the last trace, 1 = nothing hit
	int m_iDepth;              // traces made so far in this test

	inline bool TraceWall(const float* start, const float* end, CPlayer* skip);
	// The same passing through entity, EntityOf of the player.
	inline bool IsLineBlocked(const float* start, const float* end, void* entity);
	bool TraceWall(CPlayer* from, const float* end);
	bool TraceWallIntern(const float* start, const float* end, void* skip);
	// True when the line is blocked, judged from the entity the last trace
	// hit: more than the world blocks (a rotating door; the rest of the
	// line past an entity that is passed through).
	inline bool DidHitWorld();
	// The rest of the walk after a hit that is not the blocking name last
	// judged: true when it ends blocked.
	bool IsRestBlocked();
	static bool IsRestBlockedFrom(edict_t* hit, const float* endPos, const float* target, int depth);

	// Class-name verdicts are kept per name text; a binding calls this when
	// the texts its engine hands out may have changed (a new map).
	static void ForgetClassNames();
	// The name text last judged to block, so that the usual hit (the world)
	// is decided by one comparison; null when none is known.
	static const char* s_pszBlockingName;
	// The entity last found to bear it, while entities keep their names:
	// from one server frame or event to the next (VrlForgetTransmitViews
	// forgets it, as ForgetClassNames does).
	static edict_t* s_pBlockingHit;

	// Binding: trace number m_iDepth (1 to MAX_TRACES) of this test, from
	// start to end, passing through the entity skip; sets m_flFraction,
	// m_pHit and m_pvecEndPos, which stays valid while the test runs.
	void TraceLine(const float* start, const float* end, void* skip);
	// Binding: the entity of p that its own tests pass through, and the
	// point they start from.
	static void* EntityOf(CPlayer* p);
	static const float* StartOf(CPlayer* p);
	// Binding: the class name of an entity a trace hit (never null), and
	// whether it is word by the engine's own rule. The text of a name must
	// not change while the binding has not called ForgetClassNames.
	static const char* ClassNameOf(edict_t* hit);
	static bool ClassNameIs(const char* name, const char* word);
};

// Every line of a test starts here: kept inline, so that the caller's
// loop holds the engine call and the usual verdict without a call of its own.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool CRayTrace::TraceWall(const float* start, const float* end, CPlayer* skip)
{
	return IsLineBlocked(start, end, EntityOf(skip));
}

#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool CRayTrace::IsLineBlocked(const float* start, const float* end, void* entity)
{
	m_pvecTarget = end;
	m_iDepth = 1;
	TraceLine(start, end, entity);
	// Written so that a fraction that does not compare counts as clear.
	if (m_flFraction < 1.0f)
		return DidHitWorld();
	return false;
}

#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool CRayTrace::DidHitWorld()
{
	// A hit without an entity can only be the world.
	if (!m_pHit)
		return true;
	if (m_pHit == s_pBlockingHit)
		return true;
	if (ClassNameOf(m_pHit) == s_pszBlockingName)
	{
		s_pBlockingHit = m_pHit;
		return true;
	}
	// The rest of the walk starts from a copy of the test's state made out
	// of line, so that the usual line keeps this one in registers.
	return IsRestBlockedFrom(m_pHit, m_pvecEndPos, m_pvecTarget, m_iDepth);
}

#endif
