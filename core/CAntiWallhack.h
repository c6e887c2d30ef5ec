#ifndef VRL_CANTIWALLHACK_H
#define VRL_CANTIWALLHACK_H

#include "CSubSystem.h"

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

	// True when target is hidden from viewer.
	bool CheckWall(CPlayer* viewer, CPlayer* target);
	void InterpolateOrigin(CPlayer* viewer, CPlayer* target, float* outTarget, float* outEye, bool addInterp);
};

#endif
