#ifndef VRL_SERVERCLOCK_H
#define VRL_SERVERCLOCK_H

// Every timer of the core is an absolute server time, and the server clock
// starts again (at about 1 s) on every map. The dispatcher reads the clock
// through one CServerClock where each frame starts: a time before the last
// one read means a new map, and each module that keeps timers is told and
// forgets every timer it set on the earlier clock (each is due at once),
// however briefly that map ran.
class CServerClock
{
public:
	CServerClock() : m_flLast(0.0f) {}

	// Takes the time now; true when it lies before the last time taken.
	bool WentBack(float now)
	{
		bool back = now < m_flLast;
		m_flLast = now;
		return back;
	}

	void Reset() { m_flLast = 0.0f; }

private:
	float m_flLast;
};

#endif
