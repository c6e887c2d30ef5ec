/*
 * Collects the entity indexes one user message goes to; AddAllPlayers fills the list, then the
 * count and index getters let the engine walk it.
 */
#include "RecipientFilter.h"

#include "SourceGlobals.h"

CRecipientFilter::CRecipientFilter() : m_iCount(0)
{
}

bool CRecipientFilter::IsReliable() const
{
	return false;
}

bool CRecipientFilter::IsInitMessage() const
{
	return false;
}

int CRecipientFilter::GetRecipientCount() const
{
	return m_iCount;
}

int CRecipientFilter::GetRecipientIndex(int slot) const
{
	if (slot < 0 || slot >= m_iCount)
		return -1;
	return m_Recipients[slot];
}

void CRecipientFilter::AddAllPlayers()
{
	// Starting from 0 keeps a second call from listing players twice.
	m_iCount = 0;
	if (!engine || !gpGlobals)
		return;
	// Index 0 is the world, so players start at 1.
	for (int i = 1; i <= gpGlobals->maxClients && m_iCount < MAX_RECIPIENTS; i++)
	{
		edict_t* edict = engine->PEntityOfEntIndex(i);
		if (!edict || edict->IsFree() || !edict->GetUnknown())
			continue;
		m_Recipients[m_iCount++] = i;
	}
}
