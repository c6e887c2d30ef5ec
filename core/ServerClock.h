#ifndef VRL_SERVERCLOCK_H
#define VRL_SERVERCLOCK_H

// Every timer of the core is an absolute server time, and the server clock
// starts again (at about 1 s) on every map. A timer that lies further ahead
// than the interval it was set with can only come from an earlier map's
// clock: it is not waited for, so that every map runs as the first.

// Float times far into a map are rounded by up to this much.
const float VRL_CLOCK_SLACK = 0.5f;

// True when due, set at most interval ahead of some time, lies further
// ahead of now than that.
inline bool VrlIsFromEarlierClock(float now, float due, float interval)
{
	return due - now > interval + VRL_CLOCK_SLACK;
}

// True when a timer set at most interval ahead has come: now is strictly
// later than due (a time that does not compare is not), or due is of an
// earlier map's clock.
inline bool VrlIsDue(float now, float due, float interval)
{
	return now > due || VrlIsFromEarlierClock(now, due, interval);
}

#endif
