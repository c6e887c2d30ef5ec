#ifndef VRL_SRC_CFILTERWALL_H
#define VRL_SRC_CFILTERWALL_H

#include "source_api.h"

// The trace filter of the line-of-sight test: every entity counts except
// the one the next trace passes through.
class CFilterWall : public ITraceFilter
{
public:
	bool ShouldHitEntity(IHandleEntity* entity, int contentsMask) override;
	TraceType_t GetTraceType() const override;

	IHandleEntity* m_pIgnore;
};

// Shared by every trace; each trace sets m_pIgnore just before it runs.
extern CFilterWall g_CFilterWall;

#endif
