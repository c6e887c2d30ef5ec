#include "linkent.h"

#include "DynLib.h"

void do_link_ent(ENTITY_FN* pfnEntity, int* missing, const char* name, entvars_t* pev)
{
	if (*missing)
		return;
	if (!*pfnEntity)
	{
		// Without a library there is nothing to ask; the name stays missing
		// even if a library is opened later.
		if (dlh)
			*pfnEntity = reinterpret_cast<ENTITY_FN>(VrlDlSym(dlh, name));
		if (!*pfnEntity)
		{
			*missing = 1;
			return;
		}
	}
	(*pfnEntity)(pev);
}
