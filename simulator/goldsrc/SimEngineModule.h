#ifndef VRL_SIMENGINEMODULE_H
#define VRL_SIMENGINEMODULE_H

// The simulator's engine module on Windows: swds.dll, named as a dedicated
// server's engine module is. The engine table handed to a game library holds
// its entries, so a host that trusts only entries inside the engine's code
// finds them there. Entry N jumps to the program's function of position N:
// the simulator's state stays in the program.

#include "goldsrc_api.h"

#include <string>

#define SIM_ENGINE_ENTRIES_EXPORT "SimEngineEntries"
// Breakpoint bytes in the module's data, where an older engine's short
// table may be followed by pointers.
#define SIM_ENGINE_DATA_EXPORT "SimEngineData"
#define SIM_ENGINE_DATA_SIZE 64

// The module's one export: takes the program's functions and fills entries
// with the module's entry of each position (null where the function is
// null). Returns the number of entries it knows, GS_ENGINE_FUNCS_COUNT.
typedef int (*SimEngineEntriesFn)(const enginefuncs_t* functions, enginefuncs_t* entries);

#ifndef VRL_SIM_ENGINE_MODULE_BUILD
// Opens the module (once, for the rest of the process, as the engine stays)
// and fills entries from functions; false with the reason in error when the
// module is missing or knows another table size.
bool SimEngineModuleEntries(const enginefuncs_t& functions, enginefuncs_t* entries, std::string* error);
// The module's data bytes (SIM_ENGINE_DATA_SIZE of them), null before the
// module is open.
unsigned char* SimEngineModuleData();
#endif

#endif
