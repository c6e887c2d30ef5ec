#ifndef VRL_CANTIWALLHACK_H
#define VRL_CANTIWALLHACK_H

#include "CPlayer.h"
#include "CSubSystem.h"
#include "CTransmitView.h"

// Withholds a player from a viewer who cannot see him: up to 17 traces
// from the viewer's predicted eye to the target's boxes, with a memory of
// pairs found hidden that a sweep resets within at most 6 frames.
class CAntiWallhack : public CSubSystem
{
public:
	unsigned char** m_ppbRecheck;  // [viewer][target]: 1 trace, 0 known hidden
	float m_vecPredictedCorner[3];
	float m_vecCurrentCorner[3];
	float* m_pflNextInterpQuery;   // per slot, time of the next interp query
	int m_iResetCursor;            // highest row not yet reset in this sweep

	CAntiWallhack();
	~CAntiWallhack();

	void RunFrame() override;
	void Init(IServerPlugin* plugin) override;
	void OnJoinGame(CPlayer* p) override;
	void OnLeaveGame(CPlayer* p) override;
	void Unload() override;
	// A new map: every slot is asked again at once.
	void OnNewMap();

	// True when target is hidden from viewer: IsSeen turned round.
	bool CheckWall(CPlayer* viewer, CPlayer* target);
	// Points view at the sight of eyes, whose lines are not yet prepared.
	static void LookFrom(CTransmitView* view, CPlayer* eyes);
	// True when the sight of view may see target, in the sense of the
	// transmit check (true: send): the cheap tests inline, ending with a
	// jump to the traces, so that they keep no frame of their own.
	inline bool IsSeen(CTransmitView* view, CPlayer* target);
	// The traces of a pair the cheap tests left to them: true when one of
	// the 17 lines is clear.
#if defined(__GNUC__)
	__attribute__((noinline))
#endif
	bool IsAnyLineClear(CTransmitView* view, CPlayer* target);
	void InterpolateOrigin(CPlayer* viewer, CPlayer* target, float* outTarget, float* outEye, bool addInterp);
};

inline bool CAntiWallhack::IsSeen(CTransmitView* view, CPlayer* target)
{
	if (!m_bEnabled)
		return true;
	if (view->m_iTeam == target->GetTeamNum())
		return true;
	if (!m_ppbRecheck)
		return true;

	// Both directions must have been found hidden: one alone may come from
	// the other player's different latency.
#ifndef VRL_BENCH_NO_PAIR_MEMORY // defined only by the benchmark's comparison build
	int v = view->m_pEyes->m_iIndex;
	int w = target->m_iIndex;
	if (m_ppbRecheck[v][w] == 0 && m_ppbRecheck[w][v] == 0)
		return false;
#endif
	return IsAnyLineClear(view, target);
}

#endif
