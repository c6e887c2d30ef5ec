# cmake -DLIBRARY=<lib.so> -DEXPORTS=<name;...> -P check_exports.cmake
#
# Fails unless the dynamic symbols that LIBRARY defines (nm -D) are exactly
# the names of EXPORTS.

foreach(var LIBRARY EXPORTS)
	if(NOT DEFINED ${var})
		message(FATAL_ERROR "check_exports: ${var} not set")
	endif()
endforeach()

cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ScriptInput.cmake")
vrl_dynamic_symbols(found "${LIBRARY}" DEFINED)
list(SORT found)
set(wanted ${EXPORTS})
list(SORT wanted)
if(NOT found STREQUAL wanted)
	message(FATAL_ERROR "${LIBRARY} exports [${found}], expected [${wanted}]")
endif()
message(STATUS "${LIBRARY} exports exactly [${found}]")
