/*
 * Each slot has its own block of records in one zeroed array, and an order number of 0 marks a
 * record free. Asked stamps a record with a rising number; Answered finds it and sets the number
 * back to 0. Until Init succeeds, SlotQueries gives null and no query is recorded or matched.
 */
#include "CPendingQueries.h"

#include <stdlib.h>
#include <string.h>

CPendingQueries::CPendingQueries()
	: m_pQueries(0), m_iMaxClients(0), m_uNextOrder(1)
{
}

CPendingQueries::~CPendingQueries()
{
	Free();
}

bool CPendingQueries::Init(int maxClients)
{
	Free();
	if (maxClients < 0)
		maxClients = 0;
	// Slot 0 gets a block too, so a slot number indexes directly: slot 2 starts at record 208.
	m_pQueries = (Query*)calloc(((size_t)maxClients + 1) * SLOT_QUERIES, sizeof(Query));
	if (!m_pQueries)
		return false;
	m_iMaxClients = maxClients;
	return true;
}

void CPendingQueries::Free()
{
	free(m_pQueries);
	m_pQueries = 0;
	m_iMaxClients = 0;
}

CPendingQueries::Query* CPendingQueries::SlotQueries(int slot)
{
	if (!m_pQueries || slot < 1 || slot > m_iMaxClients)
		return 0;
	return &m_pQueries[(size_t)slot * SLOT_QUERIES];
}

void CPendingQueries::Asked(int slot, const char* name, int requestId)
{
	Query* queries = SlotQueries(slot);
	if (!queries || !name)
		return;
	// A name that does not fit could never be matched whole.
	size_t len = strlen(name);
	if (len >= NAME_SIZE)
		return;

	Query* place = 0;
	for (int i = 0; i < SLOT_QUERIES; i++)
	{
		Query& q = queries[i];
		if (q.uOrder && q.iRequestId == requestId && strcmp(q.szName, name) == 0)
		{
			place = &q;
			break;
		}
		// A free record's 0 is below every stamp: with orders 7, 0, 3 the second is taken and
		// kept.
		if (!place || (place->uOrder && q.uOrder < place->uOrder))
			place = &q;
	}
	memcpy(place->szName, name, len + 1);
	place->iRequestId = requestId;
	place->uOrder = m_uNextOrder++;
	if (m_uNextOrder == 0)
	{
		// After four billion queries the order starts again; the records
		// of that moment count as the oldest.
		for (size_t i = 0; i < ((size_t)m_iMaxClients + 1) * SLOT_QUERIES; i++)
			if (m_pQueries[i].uOrder)
				m_pQueries[i].uOrder = 1;
		// Starts above the 1 of the old records and skips 0, which would read as free.
		m_uNextOrder = 2;
	}
}

bool CPendingQueries::Answered(int slot, const char* name, int requestId)
{
	Query* queries = SlotQueries(slot);
	if (!queries || !name)
		return false;
	for (int i = 0; i < SLOT_QUERIES; i++)
	{
		Query& q = queries[i];
		if (q.uOrder && q.iRequestId == requestId && strcmp(q.szName, name) == 0)
		{
			q.uOrder = 0;
			return true;
		}
	}
	return false;
}

void CPendingQueries::ForgetSlot(int slot)
{
	Query* queries = SlotQueries(slot);
	if (queries)
		memset(queries, 0, SLOT_QUERIES * sizeof(Query));
}
