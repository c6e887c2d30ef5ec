#ifndef VRL_SRC_RECIPIENTFILTER_H
#define VRL_SRC_RECIPIENTFILTER_H

#include "source_api.h"

// The recipients of one user message, by entity index.
class CRecipientFilter : public IRecipientFilter
{
public:
	CRecipientFilter();
	bool IsReliable() const override;
	bool IsInitMessage() const override;
	int GetRecipientCount() const override;
	int GetRecipientIndex(int slot) const override;

	// Every slot 1..maxClients whose edict is in use and has an entity.
	void AddAllPlayers();

private:
	enum
	{
		MAX_RECIPIENTS = 255,
	};
	int m_iCount;
	int m_Recipients[MAX_RECIPIENTS];
};

#endif
