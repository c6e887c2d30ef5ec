// Game events with their listeners, and the client variable queries.

#include "SrcSimParts.h"

#include <stdlib.h>
#include <string.h>

// Keys are compared exactly, case included, and a null key matches nothing. The pointer is good
// until the keys change, as a new key can move the stored pairs.
const std::string* CSrcSimEvent::Value(const char* key) const
{
	for (const auto& pair : m_Keys)
		if (key && pair.first == key)
			return &pair.second;
	return nullptr;
}

// With a key it asks whether that key is missing, without one whether the event has no keys. A key
// set to an empty string is there, so it is not empty.
bool CSrcSimEvent::IsEmpty(const char* key)
{
	return key ? Value(key) == nullptr : m_Keys.empty();
}

// The default is for a missing key only. A stored value is parsed as a number, so "2" is true and
// a text such as "yes" parses to 0 and is false.
bool CSrcSimEvent::GetBool(const char* key, bool defaultValue)
{
	const std::string* value = Value(key);
	return value ? atoi(value->c_str()) != 0 : defaultValue;
}

int CSrcSimEvent::GetInt(const char* key, int defaultValue)
{
	const std::string* value = Value(key);
	return value ? atoi(value->c_str()) : defaultValue;
}

float CSrcSimEvent::GetFloat(const char* key, float defaultValue)
{
	const std::string* value = Value(key);
	return value ? static_cast<float>(atof(value->c_str())) : defaultValue;
}

// The result points into the event. FireEvent deletes the event once the listeners have run, so a
// listener has to copy what it wants to keep.
const char* CSrcSimEvent::GetString(const char* key, const char* defaultValue)
{
	const std::string* value = Value(key);
	return value ? value->c_str() : defaultValue;
}

void CSrcSimEvent::SetBool(const char* key, bool value)
{
	SetString(key, value ? "1" : "0");
}

void CSrcSimEvent::SetInt(const char* key, int value)
{
	SetString(key, std::to_string(value).c_str());
}

// std::to_string writes six decimals, so 0.1234567 is stored as "0.123457" and GetFloat returns
// the rounded value.
void CSrcSimEvent::SetFloat(const char* key, float value)
{
	SetString(key, std::to_string(value).c_str());
}

// Replaces the value of a key already there, so that a key is held once. A null value is stored as
// an empty string and the key then exists; a null key is ignored.
void CSrcSimEvent::SetString(const char* key, const char* value)
{
	if (!key)
		return;
	for (auto& pair : m_Keys)
	{
		if (pair.first == key)
		{
			pair.second = value ? value : "";
			return;
		}
	}
	m_Keys.emplace_back(key, value ? value : "");
}

// Makes one entry for each pair of listener and event name. Registering the same pair again
// succeeds without a second entry, so the listener is not called twice for one event.
bool CSrcSimEvents::AddListener(IGameEventListener2* listener, const char* name, bool serverSide)
{
	if (!listener || !name)
	{
		m_pSim->Error("AddListener with null");
		return false;
	}
	// A stale entry at this address was an object that is gone.
	EraseIf(m_Listeners, [&](const Listener& entry) { return entry.pListener == listener && entry.bStale; });
	for (const Listener& entry : m_Listeners)
		if (entry.pListener == listener && entry.strEvent == name)
			return true;
	// The vtable is read now, while the object is known to be alive. FireEvent compares it later
	// to see whether the same kind of object is still at that address.
	m_Listeners.push_back(Listener{listener, VTableOf(listener), name, serverSide, false});
	return true;
}

bool CSrcSimEvents::FindListener(IGameEventListener2* listener, const char* name)
{
	for (const Listener& entry : m_Listeners)
		if (entry.pListener == listener && name && entry.strEvent == name && !entry.bStale)
			return true;
	return false;
}

void CSrcSimEvents::RemoveListener(IGameEventListener2* listener)
{
	// Drops the listener from every event it registered for, stale entries included.
	EraseIf(m_Listeners, [&](const Listener& entry) { return entry.pListener == listener; });
}

// The caller owns the new event until it hands it to FireEvent, FireEventClientSide or FreeEvent,
// each of which deletes it.
IGameEvent* CSrcSimEvents::CreateEvent(const char* name, bool)
{
	return name ? new CSrcSimEvent(name) : nullptr;
}

// Server-side listeners hear each event in the order they registered.
bool CSrcSimEvents::FireEvent(IGameEvent* event, bool)
{
	if (!event)
		return false;
	std::string name = event->GetName();
	// The loop runs over a copy, since a listener may add or remove listeners while it is called,
	// which would invalidate iterators into the real list.
	std::vector<Listener> listeners = m_Listeners;
	for (Listener& entry : listeners)
	{
		if (entry.strEvent != name || !entry.bServerSide)
			continue;
		// The recorded pointers are tested before SlotInFreed, which has to read the object to
		// find its vtable. It also catches a vtable in live memory whose slot 2 leads into an
		// unloaded library.
		if (entry.bStale || m_pSim->InFreed(entry.pListener) || m_pSim->InFreed(entry.pVTable) ||
			m_pSim->SlotInFreed(entry.pListener, 2))
		{
			m_pSim->Error("call through a freed plugin: the listener of \"" + name + "\"");
			continue;
		}
		// The memory is still mapped but holds another vtable: the object was destroyed or its
		// place reused, so it is not called.
		if (VTableOf(entry.pListener) != entry.pVTable)
		{
			m_pSim->Error("the listener of \"" + name + "\" is gone");
			continue;
		}
		entry.pListener->FireGameEvent(event);
	}
	// The event is used up here, and the caller must not touch or free it afterwards.
	FreeEvent(event);
	return true;
}

bool CSrcSimEvents::FireEventClientSide(IGameEvent* event)
{
	FreeEvent(event);
	return true;
}

void CSrcSimEvents::FreeEvent(IGameEvent* event)
{
	// The cast is right only for events made by CreateEvent. Null is harmless to delete.
	delete static_cast<CSrcSimEvent*>(event);
}

// Relies on the library's ranges being in the freed list already, so it has to be called after
// they are added.
void CSrcSimEvents::MarkFreed(const std::string& what)
{
	for (Listener& entry : m_Listeners)
	{
		if (entry.bStale)
			continue;
		if (m_pSim->InFreed(entry.pListener) || m_pSim->InFreed(entry.pVTable))
		{
			m_pSim->Error("the listener of \"" + entry.strEvent + "\" of " + what + " left registered after it was unloaded");
			// The mark outlasts the freed range, which is dropped when another library is loaded
			// there. It also keeps the fault from being recorded again.
			entry.bStale = true;
		}
	}
}

// A query goes to a client that can answer (no bot); the answer comes on
// a later frame.
QueryCvarCookie_t CSrcSimHelpers::StartQueryCvarValue(edict_t* edict, const char* name)
{
	int slot = m_pSim->IndexOf(edict);
	CSourceSim::Client* client = m_pSim->ClientAt(slot);
	if (!client || !client->bConnected || !name)
	{
		m_pSim->Error("StartQueryCvarValue for no connected client");
		return InvalidQueryCvarCookie;
	}
	// A bot's query is counted but gets no cookie and no pending answer.
	if (client->Desc.bFake)
	{
		m_pSim->m_iFakeClientQueries++;
		return InvalidQueryCvarCookie;
	}
	int cookie = m_pSim->m_iNextCookie++;
	m_pSim->m_CvarQueries.push_back(SrcCvarQuery{m_pSim->GetFrame(), slot, cookie, name});
	// With a delay of 3, a query made in frame 100 is entered for frame 103. The user id goes with
	// the slot, as a slot alone does not tell which client was asked.
	m_pSim->m_PendingAnswers.push_back(CSourceSim::PendingAnswer{
		m_pSim->GetFrame() + m_pSim->GetConfig().iCvarAnswerDelay, slot, client->iUserId, cookie, name, false, ""});
	return cookie;
}
