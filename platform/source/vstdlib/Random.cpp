/*
 * RandomFloat and RandomInt draw from one shared state, so a draw by either shifts what the other
 * returns next.
 */
#include "Random.h"

// A small linear congruential stream; deterministic after RandomSeed.
static unsigned int s_uState = 1;

static unsigned int Next()
{
	s_uState = s_uState * 1103515245u + 12345u;
	return (s_uState >> 8) & 0xFFFFFFu;
}

SRC_EXPORT void RandomSeed(int seed)
{
	s_uState = static_cast<unsigned int>(seed);
}

SRC_EXPORT float RandomFloat(float low, float high)
{
	return low + (high - low) * (Next() / 16777216.0f);
}

SRC_EXPORT int RandomInt(int low, int high)
{
	if (high <= low)
		return low;
	// Both ends can come up: 3 to 5 gives range 3, hence offsets 0 to 2.
	unsigned int range = static_cast<unsigned int>(high - low) + 1u;
	return low + static_cast<int>(Next() % range);
}
