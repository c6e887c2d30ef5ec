#ifndef VRL_CPENDINGQUERIES_H
#define VRL_CPENDINGQUERIES_H

// The client variable queries a binding sent and that are not answered yet,
// per slot. An answer counts only when it matches one of its slot's
// queries by name and request id, and then only once: an answer nobody
// asked for, or a second answer to one query, is not the client's answer.
class CPendingQueries
{
public:
	CPendingQueries();
	~CPendingQueries();

	// Room for every slot of 1..maxClients; false when out of memory (every
	// answer is then refused).
	bool Init(int maxClients);
	void Free();

	// A query went out. Asking the same name and id again keeps one record;
	// when the slot's records are full, the oldest is given up.
	void Asked(int slot, const char* name, int requestId);
	// True when the answer matches a query of the slot, which is then done.
	bool Answered(int slot, const char* name, int requestId);
	// The slot's client left: its queries are nobody's any more.
	void ForgetSlot(int slot);

	enum
	{
		NAME_SIZE = 40,     // the longest name the core asks for, and the NUL
		SLOT_QUERIES = 104, // a whole table of the cvar check, the interpolation query and some room
	};

private:
	struct Query
	{
		char szName[NAME_SIZE];
		int iRequestId;
		unsigned int uOrder; // when it was asked; 0: free
	};

	Query* SlotQueries(int slot);

	Query* m_pQueries;       // SLOT_QUERIES records for each slot 0..max
	int m_iMaxClients;
	unsigned int m_uNextOrder;
};

#endif
