/*
 * Opens the engine module once per process and looks up two exports by name: a function that fills
 * a table with the module's entries for the given functions, and the module's data bytes.
 */
#include "SimEngineModule.h"

#include "DynLib.h"

#include <string.h>

// Never closed: a library may call an entry from its own exit code.
static void* EngineModule()
{
	static void* s_pModule = VrlDlOpen(VRL_SIM_ENGINE_MODULE);
	return s_pModule;
}

unsigned char* SimEngineModuleData()
{
	return static_cast<unsigned char*>(VrlDlSym(EngineModule(), SIM_ENGINE_DATA_EXPORT));
}

bool SimEngineModuleEntries(const enginefuncs_t& functions, enginefuncs_t* entries, std::string* error)
{
	void* symbol = VrlDlSym(EngineModule(), SIM_ENGINE_ENTRIES_EXPORT);
	SimEngineEntriesFn fill;
	static_assert(sizeof(fill) == sizeof(symbol), "function and data pointers differ");
	// Copied as bytes because C++ does not guarantee a cast from a data pointer to a function
	// pointer.
	memcpy(&fill, &symbol, sizeof(fill));
	if (!fill)
	{
		*error = "cannot open the engine module " VRL_SIM_ENGINE_MODULE;
		return false;
	}
	int known = fill(&functions, entries);
	if (known != GS_ENGINE_FUNCS_COUNT)
	{
		*error = "the engine module " VRL_SIM_ENGINE_MODULE " has " + std::to_string(known) + " entries, not " +
			std::to_string(GS_ENGINE_FUNCS_COUNT);
		return false;
	}
	return true;
}
