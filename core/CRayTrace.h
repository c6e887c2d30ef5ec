#ifndef VRL_CRAYTRACE_H
#define VRL_CRAYTRACE_H

struct edict_t;
class CPlayer;

// One line-of-sight test, kept on the caller's stack. Every form returns
// true when the line is blocked for sight and false when it is clear.
class CRayTrace
{
public:
	edict_t* m_pHit;           // entity hit by the last trace
	const float* m_pvecEndPos; // end point of the last trace
	const float* m_pvecTarget; // end point of the whole test
	float m_flFraction;        // free part of the last trace, 1 = nothing hit
	int m_iDepth;              // traces made so far in this test

	bool TraceWall(const float* start, const float* end, CPlayer* skip);
	bool TraceWall(CPlayer* from, const float* end);
	bool TraceWallIntern(const float* start, const float* end, void* skip);
	bool DidHitWorld();
};

#endif
