# cmake -DLIBRARY=<lib.so> -DALLOWED=<soname;...> -P check_needed.cmake
#
# Fails unless LIBRARY is a 32-bit ELF shared library whose dynamic section
# names only libraries of ALLOWED as needed (readelf -d), and, with
# -DREQUIRED=<soname;...>, each of REQUIRED among them.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ScriptInput.cmake")

vrl_require_settings(check_needed LIBRARY ALLOWED)

find_program(READELF readelf REQUIRED)

vrl_read_with(header "${READELF}" -h FILE "${LIBRARY}")
if(NOT header MATCHES "Class:[ \t]+ELF32")
	message(FATAL_ERROR "${LIBRARY} is not a 32-bit ELF file")
endif()
if(NOT header MATCHES "Type:[ \t]+DYN")
	message(FATAL_ERROR "${LIBRARY} is not a shared library")
endif()

vrl_read_with(dynamic "${READELF}" -d FILE "${LIBRARY}")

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
