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

find_program(NM nm REQUIRED)
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
	OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
	message(FATAL_ERROR "nm -D failed on ${LIBRARY}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
	if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^ ]+)$")
		list(APPEND found "${CMAKE_MATCH_1}")
	endif()
endforeach()
list(SORT found)
set(wanted ${EXPORTS})
list(SORT wanted)
if(NOT found STREQUAL wanted)
	message(FATAL_ERROR "${LIBRARY} exports [${found}], expected [${wanted}]")
endif()
message(STATUS "${LIBRARY} exports exactly [${found}]")
