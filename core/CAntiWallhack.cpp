#include "CAntiWallhack.h"

#include "CPlayer.h"
#include "CPlayerManager.h"
#include "CRayTrace.h"
#include "IServerPlugin.h"
#include "Version.h"

#include <stdlib.h>
#include <string.h>

// Latency beyond this adds nothing to the prediction.
static const int MAX_PREDICTED_PING = 100;
// Seconds between two interpolation queries to the same slot.
static const float INTERP_QUERY_INTERVAL = 4.0f;
// Players this close in latency and interpolation see the world alike, so a
// pair found hidden one way may skip the traces until the sweep comes.
static const int ALIKE_PING = 20;
static const float ALIKE_INTERP = 0.02f;

CAntiWallhack::CAntiWallhack()
	: m_ppbRecheck(0), m_pflNextInterpQuery(0), m_iResetCursor(0)
{
	for (int k = 0; k < 3; k++)
	{
		m_vecPredictedCorner[k] = 0.0f;
		m_vecCurrentCorner[k] = 0.0f;
	}
}

CAntiWallhack::~CAntiWallhack()
{
	Unload();
}

void CAntiWallhack::Init(IServerPlugin* plugin)
{
	m_pPlugin = plugin;
	m_iResetCursor = g_CPlayerManager.m_iHighestIndex;
	// The maximum client count is fixed for the process, so arrays from an
	// earlier Init have the same size and are released the same way.
	Unload();

	int maxClients = g_CPlayerManager.m_iMaxClients;
	int count = maxClients >= 0 ? maxClients + 1 : 1;
	bool ok = true;
	m_ppbRecheck = (unsigned char**)calloc((size_t)count, sizeof(unsigned char*));
	if (m_ppbRecheck)
	{
		for (int i = 0; i < count && ok; i++)
		{
			m_ppbRecheck[i] = (unsigned char*)calloc((size_t)count, 1);
			if (m_ppbRecheck[i])
				memset(m_ppbRecheck[i], 1, (size_t)count);
			else
				ok = false;
		}
	}
	else
		ok = false;
	if (ok)
	{
		m_pflNextInterpQuery = (float*)calloc((size_t)count, sizeof(float));
		ok = m_pflNextInterpQuery != 0;
	}

	if (!ok)
	{
		// Leave nothing half-built: CheckWall and RunFrame test the two
		// pointers and do nothing without them.
		if (m_ppbRecheck)
		{
			for (int i = 0; i < count; i++)
				free(m_ppbRecheck[i]);
			free(m_ppbRecheck);
			m_ppbRecheck = 0;
		}
		free(m_pflNextInterpQuery);
		m_pflNextInterpQuery = 0;
		SetEnabled(false);
		if (m_pPlugin)
			m_pPlugin->PrintfConsole("[VRL] AntiWH: out of memory, disabled");
		return;
	}
	SetEnabled(true);
}

void CAntiWallhack::Unload()
{
	SetEnabled(false);
	if (m_ppbRecheck)
	{
		for (int i = 0; i <= g_CPlayerManager.m_iMaxClients; i++)
			free(m_ppbRecheck[i]);
		free(m_ppbRecheck);
		m_ppbRecheck = 0;
	}
	free(m_pflNextInterpQuery);
	m_pflNextInterpQuery = 0;
}

void CAntiWallhack::OnNewMap()
{
	if (!m_pflNextInterpQuery)
		return;
	for (int i = 0; i <= g_CPlayerManager.m_iMaxClients; i++)
		m_pflNextInterpQuery[i] = 0.0f;
}

void CAntiWallhack::OnJoinGame(CPlayer*)
{
}

void CAntiWallhack::OnLeaveGame(CPlayer*)
{
}

void CAntiWallhack::RunFrame()
{
	// Runs while disabled too, so the memory and the interpolation times are
	// current when the module is switched on again.
	if (!m_ppbRecheck || !m_pflNextInterpQuery)
		return;

	int maxClients = g_CPlayerManager.m_iMaxClients;
	int highest = g_CPlayerManager.m_iHighestIndex;

	// Spread a full reset of the memory over at most 6 frames, from the
	// highest row down.
	int rows = highest / 6 + 1;
	if (rows > m_iResetCursor)
		rows = m_iResetCursor;
	for (int r = m_iResetCursor; r > m_iResetCursor - rows; r--)
		memset(&m_ppbRecheck[r][1], 1, (size_t)maxClients);
	m_iResetCursor -= rows;
	if (m_iResetCursor == 0)
		m_iResetCursor = highest;

	for (int i = 1; i <= highest; i++)
	{
		// A time that does not compare is not due.
		float now = m_pPlugin->GetTime();
		if (!(now > m_pflNextInterpQuery[i]))
			continue;
		// The binding ignores a null player, and the slot's timer moves on.
		m_pPlugin->QueryCvar(g_CPlayerManager.GetPlayerByIndex(i), VRL_INTERP_CVAR, i);
		m_pflNextInterpQuery[i] = m_pPlugin->GetTime() + INTERP_QUERY_INTERVAL;
	}
}

// The prediction time of a viewer: his latency, capped, and, for the eye,
// his interpolation.
static float PredictionTime(CPlayer* viewer, int ping, bool addInterp)
{
	if (ping > MAX_PREDICTED_PING)
		ping = MAX_PREDICTED_PING;
	float t = ping / 1000.0f;
	if (addInterp)
		t += viewer->m_flInterp;
	return t;
}

static void PredictTarget(CPlayer* viewer, CPlayer* target, float t, float* outTarget)
{
	const float* origin = target->m_pvecOrigin;
	const float* velocity = target->m_pvecVelocity;
#if defined(VRL_ENGINE_SOURCE)
	// Source clients draw others where they were, interpolation behind.
	float back = t + viewer->m_flInterp;
	for (int k = 0; k < 3; k++)
		outTarget[k] = origin[k] - velocity[k] * back;
#else
	outTarget[0] = origin[0] + velocity[0] * t;
	outTarget[1] = origin[1] + velocity[1] * t;
	outTarget[2] = origin[2] + velocity[2] * t;
#endif
}

static void PredictEye(const float* eye, CPlayer* viewer, float t, float* outEye)
{
	const float* velocity = viewer->m_pvecVelocity;
	outEye[0] = eye[0] + velocity[0] * t;
	outEye[1] = eye[1] + velocity[1] * t;
	outEye[2] = eye[2] + velocity[2] * t;
}

void CAntiWallhack::InterpolateOrigin(CPlayer* viewer, CPlayer* target, float* outTarget, float* outEye, bool addInterp)
{
	// Both predictions use the viewer's latency and interpolation: it is his
	// picture of the world that is being judged.
	float t = PredictionTime(viewer, viewer->GetPing(), addInterp);
	if (outTarget)
		PredictTarget(viewer, target, t, outTarget);
	if (outEye)
		PredictEye(viewer->GetEyeOrigin(), viewer, t, outEye);
}

void CAntiWallhack::LookFrom(CTransmitView* view, CPlayer* eyes)
{
	view->m_pEyes = eyes;
	view->m_iTeam = eyes->GetTeamNum();
	view->m_bLines = false;
}

// What the viewer's side of every line needs: his latency, the start of
// his lines and his predicted eye, as InterpolateOrigin gives them.
static void PrepareLines(CTransmitView* view)
{
	CPlayer* viewer = view->m_pEyes;
	int ping = viewer->GetPing();
	view->m_iPing = ping;
	const float* from = CRayTrace::StartOf(viewer);
	for (int k = 0; k < 3; k++)
		view->m_vecStart[k] = from[k];
	PredictEye(viewer->GetEyeOrigin(), viewer, PredictionTime(viewer, ping, true), view->m_vecEye);
	view->m_flTargetTime = PredictionTime(viewer, ping, false);
	view->m_bLines = true;
}

// Corner index of the box around center (bit k picks the minimum of axis
// k, else the maximum), writing only the axes of the mask changed.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
static inline void SetCorner(float* out, const float* center, const float* mins, const float* maxs,
	int index, int changed)
{
	if (changed & 1)
		out[0] = center[0] + ((index & 1) ? mins[0] : maxs[0]);
	if (changed & 2)
		out[1] = center[1] + ((index & 2) ? mins[1] : maxs[1]);
	if (changed & 4)
		out[2] = center[2] + ((index & 4) ? mins[2] : maxs[2]);
}

// The traces of one pair, apart from the cheap tests before them (IsSeen),
// so that the many pairs those decide pay nothing for this frame.
bool CAntiWallhack::IsAnyLineClear(CTransmitView* view, CPlayer* target)
{
	if (!view->m_bLines)
		PrepareLines(view);
	CPlayer* viewer = view->m_pEyes;
	const float* start = view->m_vecStart;
	const float* eye = view->m_vecEye;
	float predicted[3];
	PredictTarget(viewer, target, view->m_flTargetTime, predicted);

	const float* origin = target->m_pvecOrigin;
	const float* mins = target->GetMins();
	const float* maxs = target->GetMaxs();
	float* predictedCorner = m_vecPredictedCorner;
	float* currentCorner = m_vecCurrentCorner;

	// The 17 lines in their order: for each corner of the box from the
	// predicted eye to the predicted corner and from the eye to the corner
	// where it is now; last from the eye to the target's origin. From one
	// corner to the next only the axes whose bit changed are written. The
	// first line that is not blocked answers.
	CRayTrace trace;
	void* skip = CRayTrace::EntityOf(viewer);
#if defined(__GNUC__)
#pragma GCC unroll 8 // each corner's choices and changed axes then cost nothing
#endif
	for (int corner = 0; corner < 8; corner++)
	{
		int changed = corner == 0 ? 7 : corner ^ (corner - 1);
		SetCorner(predictedCorner, predicted, mins, maxs, corner, changed);
		if (!trace.IsLineBlocked(eye, predictedCorner, skip))
			return true;
		SetCorner(currentCorner, origin, mins, maxs, corner, changed);
		if (!trace.IsLineBlocked(start, currentCorner, skip))
			return true;
	}
	if (!trace.IsLineBlocked(start, origin, skip))
		return true;

	// The interpolation bound both ways rather than fabsf, whose mask would
	// make this function realign its stack.
	int pingDiff = view->m_iPing - target->GetPing();
	float interpDiff = viewer->m_flInterp - target->m_flInterp;
	if (abs(pingDiff) < ALIKE_PING && interpDiff < ALIKE_INTERP && interpDiff > -ALIKE_INTERP)
		m_ppbRecheck[viewer->m_iIndex][target->m_iIndex] = 0;
	return false;
}

bool CAntiWallhack::CheckWall(CPlayer* viewer, CPlayer* target)
{
	CTransmitView view = CTransmitView();
	LookFrom(&view, viewer);
	return !IsSeen(&view, target);
}
