/*
 * Drops a query silently, also for a null name, before the binding sees it.
 */
#include "IServerPlugin.h"

#include "CPlayer.h"

void IServerPlugin::QueryCvar(CPlayer* p, const char* name, int requestId)
{
	if (!p || !name || !p->MayBeAsked())
		return;
	SendCvarQuery(p, name, requestId);
}
