#ifndef VRL_TIER1_INTERFACE_H
#define VRL_TIER1_INTERFACE_H

// A module's interface registry: objects registered by name at load, found
// by the exported CreateInterface.

#include "src_types.h"

class InterfaceReg
{
public:
	InterfaceReg(InstantiateInterfaceFn create, const char* name);

	InstantiateInterfaceFn m_CreateFn;
	const char* m_pName;
	InterfaceReg* m_pNext;
	static InterfaceReg* s_pInterfaceRegs;
};

// The object registered under name and code IFACE_OK, or null and
// IFACE_FAILED; the code is written only when returnCode is given.
SRC_EXPORT void* CreateInterface(const char* name, int* returnCode);

// Registers the address of a global object under a version name.
#define EXPOSE_SINGLE_INTERFACE_GLOBALVAR(className, interfaceName, versionName, globalVarName) \
	static void* __Create##className##interfaceName##_interface() \
	{ \
		return static_cast<interfaceName*>(&globalVarName); \
	} \
	static InterfaceReg __g_Create##className##interfaceName##_reg(__Create##className##interfaceName##_interface, versionName)

#endif
