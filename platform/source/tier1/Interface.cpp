/*
 * Static InterfaceReg objects push themselves onto one linked list, which CreateInterface searches
 * by exact name, newest first.
 */
#include "Interface.h"

#include <string.h>

// Constant-initialised, so the head is already null when the first registrar's constructor runs.
InterfaceReg* InterfaceReg::s_pInterfaceRegs = nullptr;

InterfaceReg::InterfaceReg(InstantiateInterfaceFn create, const char* name)
	: m_CreateFn(create), m_pName(name), m_pNext(s_pInterfaceRegs)
{
	s_pInterfaceRegs = this;
}

SRC_EXPORT void* CreateInterface(const char* name, int* returnCode)
{
	for (InterfaceReg* reg = InterfaceReg::s_pInterfaceRegs; name && reg; reg = reg->m_pNext)
	{
		if (strcmp(reg->m_pName, name) == 0)
		{
			if (returnCode)
				*returnCode = IFACE_OK;
			return reg->m_CreateFn();
		}
	}
	if (returnCode)
		*returnCode = IFACE_FAILED;
	return nullptr;
}
