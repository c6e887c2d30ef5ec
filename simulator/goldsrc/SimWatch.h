#ifndef VRL_SIMWATCH_H
#define VRL_SIMWATCH_H

// An optional observer of the simulator's calls into the game library and
// of the library's traces, for reports that time the library or count its
// work per decision. The simulator behaves the same with or without one.

class ISimWatch
{
public:
	// Around every call the simulator makes into the game library: its
	// tables, its entity exports, the commands it registered and the
	// stand-in's flash. Calls may nest.
	virtual void OnEnterGame() = 0;
	virtual void OnLeaveGame() = 0;
	// Around every pfnTraceLine the library makes.
	virtual void OnEnterTrace() = 0;
	virtual void OnLeaveTrace() = 0;
	// After each pfnAddToFullPack (and its OnLeaveGame): entity, client, result.
	virtual void OnPacked(int iEnt, int iHost, int iResult) = 0;

protected:
	~ISimWatch() {}
};

// Brackets one call into the game library for the watch, if there is one.
class CSimGameCall
{
public:
	explicit CSimGameCall(ISimWatch* watch) : m_pWatch(watch)
	{
		if (m_pWatch)
			m_pWatch->OnEnterGame();
	}
	~CSimGameCall()
	{
		if (m_pWatch)
			m_pWatch->OnLeaveGame();
	}
	CSimGameCall(const CSimGameCall&) = delete;
	CSimGameCall& operator=(const CSimGameCall&) = delete;

private:
	ISimWatch* m_pWatch;
};

#endif
