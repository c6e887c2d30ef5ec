# cmake -DLIBRARY=<lib.so> -DALLOWED=<soname;...> -P check_needed.cmake
#
# Fails unless LIBRARY is a 32-bit ELF shared library whose dynamic section
# names only libraries of ALLOWED as needed (readelf -d), and, with
# -DREQUIRED=<soname;...>, each of REQUIRED among them.

foreach(var LIBRARY ALLOWED)
	if(NOT DEFINED ${var})
		message(FATAL_ERROR "check_needed: ${var} not set")
	endif()
endforeach()

cmake_minimum_required(VERSION 3.25)

find_program(READELF readelf REQUIRED)

execute_process(COMMAND "${READELF}" -h "${LIBRARY}"
	OUTPUT_VARIABLE header RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
	message(FATAL_ERROR "readelf -h failed on ${LIBRARY}")
endif()
if(NOT header MATCHES "Class:[ \t]+ELF32")
	message(FATAL_ERROR "${LIBRARY} is not a 32-bit ELF file")
endif()
if(NOT header MATCHES "Type:[ \t]+DYN")
	message(FATAL_ERROR "${LIBRARY} is not a shared library")
endif()

execute_process(COMMAND "${READELF}" -d "${LIBRARY}"
	OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
	message(FATAL_ERROR "readelf -d failed on ${LIBRARY}")
endif()

string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" lines "${dynamic}")
set(bad "")
set(needed "")
foreach(line IN LISTS lines)
	string(REGEX REPLACE ".*\\[([^]]*)\\].*" "\\1" soname "${line}")
	list(APPEND needed "${soname}")
	if(NOT soname IN_LIST ALLOWED)
		list(APPEND bad "${soname}")
	endif()
endforeach()
if(bad)
	message(FATAL_ERROR "${LIBRARY} needs ${bad}; allowed are only ${ALLOWED}")
endif()
foreach(soname IN LISTS REQUIRED)
	if(NOT soname IN_LIST needed)
		message(FATAL_ERROR "${LIBRARY} does not name ${soname} as needed (needs: ${needed})")
	endif()
endforeach()
message(STATUS "${LIBRARY} needs: ${needed}")
