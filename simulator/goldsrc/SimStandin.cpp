// The stand-in game library's controls, reached by looking up its extra
// exports in the library loaded at its path.

#include "GoldSrcSim.h"

#include "DynLib.h"

#include <string.h>

namespace
{
// Copies the looked-up address into the typed pointer byte by byte, because a cast from a data
// pointer to a function pointer is only conditionally supported in C++. The static_assert keeps
// the two sizes equal, so memcpy never writes past the pointer. BindStandin counts on a missing
// export leaving it null.
template <typename T>
void Bind(void* library, const char* name, T* fn)
{
	void* symbol = VrlDlSym(library, name);
	static_assert(sizeof(*fn) == sizeof(symbol), "function and data pointers differ");
	memcpy(fn, &symbol, sizeof(*fn));
}
} // namespace

void CGoldSrcSim::BindStandin()
{
	// Cleared first, so that a failed open below returns with every control pointer null rather
	// than one left from an earlier bind.
	memset(&m_Standin, 0, sizeof(m_Standin));
	void* library = m_pLibrary;
	if (!m_Config.strStandinLibrary.empty())
	{
		m_Standin.pLibrary = VrlDlOpen(m_Config.strStandinLibrary.c_str());
		if (!m_Standin.pLibrary)
		{
			Error("cannot open the stand-in library " + m_Config.strStandinLibrary);
			return;
		}
		library = m_Standin.pLibrary;
	}
	Bind(library, "standin_name", &m_Standin.pfnName);
	Bind(library, "standin_call_count", &m_Standin.pfnCallCount);
	Bind(library, "standin_call", &m_Standin.pfnCall);
	Bind(library, "standin_entry_count", &m_Standin.pfnEntryCount);
	Bind(library, "standin_clear_calls", &m_Standin.pfnClear);
	Bind(library, "standin_set_team", &m_Standin.pfnSetTeam);
	Bind(library, "standin_get_team", &m_Standin.pfnGetTeam);
	Bind(library, "standin_flash", &m_Standin.pfnFlash);
	Bind(library, "standin_engine_table", &m_Standin.pfnEngineTable);
	Bind(library, "standin_hide", &m_Standin.pfnHide);
	Bind(library, "standin_add_bot", &m_Standin.pfnAddBot);
	bool complete = m_Standin.pfnName && m_Standin.pfnCallCount && m_Standin.pfnCall && m_Standin.pfnEntryCount && m_Standin.pfnClear
		&& m_Standin.pfnSetTeam && m_Standin.pfnGetTeam && m_Standin.pfnFlash && m_Standin.pfnEngineTable && m_Standin.pfnHide && m_Standin.pfnAddBot;
	if (!complete)
	{
		if (!m_Config.strStandinLibrary.empty())
			Error("the stand-in library lacks its control exports");
		// The handle is carried over the memset, so the opened library is not lost with its
		// pointers.
		void* own = m_Standin.pLibrary;
		memset(&m_Standin, 0, sizeof(m_Standin));
		m_Standin.pLibrary = own;
	}
}

const char* CGoldSrcSim::StandinName() const
{
	return HasStandin() ? m_Standin.pfnName() : "";
}

bool CGoldSrcSim::SetTeam(int slot, int team)
{
	if (!HasStandin() || !IsConnected(slot))
		return false;
	return m_Standin.pfnSetTeam(EdictAt(slot), team) != 0;
}

int CGoldSrcSim::GetTeam(int slot) const
{
	if (!HasStandin() || !IsConnected(slot))
		return -1;
	return m_Standin.pfnGetTeam(EdictAt(slot));
}

bool CGoldSrcSim::Flash(int slot, int duration, int holdTime, int alpha)
{
	if (!HasStandin())
		return false;
	// Slot 0 stands for no particular receiver and passes null on. Any other slot needs an edict
	// and must not exceed the client limit, but unlike SetTeam it need not be connected.
	edict_t* receiver = slot ? EdictAt(slot) : nullptr;
	if (slot && (!receiver || slot > m_Config.iMaxClients))
		return false;
	// Lives until the return below has made its call, so the watch sees the enter before the flash
	// and the leave after it.
	CSimGameCall call(m_pWatch);
	return m_Standin.pfnFlash(receiver, duration, holdTime, alpha) != 0;
}

std::vector<SimGameCall> CGoldSrcSim::GameCalls() const
{
	std::vector<SimGameCall> calls;
	if (!HasStandin())
		return calls;
	int count = m_Standin.pfnCallCount();
	calls.reserve(count);
	for (int i = 0; i < count; i++)
	{
		const StandinCall* call = m_Standin.pfnCall(i);
		// A null record ends the list early, even when the count promised more.
		if (!call)
			break;
		calls.push_back({ call->iKind, call->iEntry, call->iEdict, call->iOther, call->iArg, call->flTime, call->pszText1, call->pszText2 });
	}
	return calls;
}

int CGoldSrcSim::GameCallCount(int kind, int entry) const
{
	return HasStandin() ? m_Standin.pfnEntryCount(kind, entry) : 0;
}

void CGoldSrcSim::ClearGameCalls()
{
	if (HasStandin())
		m_Standin.pfnClear();
}

const enginefuncs_t* CGoldSrcSim::StandinEngineTable() const
{
	return HasStandin() ? m_Standin.pfnEngineTable() : nullptr;
}

bool CGoldSrcSim::GameHides(int viewer, int ent, bool hide)
{
	return HasStandin() && m_Standin.pfnHide(viewer, ent, hide ? 1 : 0) != 0;
}
