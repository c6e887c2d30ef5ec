# cmake -DHOST=<lib.so> -DLIBRARIES=<lib.so;...> -P compare_imports.cmake
#
# Fails, naming each, unless every symbol that HOST (the real
# Metamod:Source core, built with the Source SDK's headers and its prebuilt
# tier1) takes from the engine's libraries is defined by one of LIBRARIES
# (our tier0 and vstdlib). The C library's names carry a version and weak
# references need no definition, so both are left out.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")
vrl_require_settings(compare_imports HOST LIBRARIES)

find_program(NM nm REQUIRED)
vrl_read_with(listing "${NM}" -D --undefined-only FILE "${HOST}")
string(REPLACE "\n" ";" lines "${listing}")
set(wanted "")
foreach(line IN LISTS lines)
	if(line MATCHES "^ +U ([^ @]+)$")
		list(APPEND wanted "${CMAKE_MATCH_1}")
	endif()
endforeach()

set(offered "")
foreach(library IN LISTS LIBRARIES)
	vrl_read_with(listing "${NM}" -D --defined-only FILE "${library}")
	string(REPLACE "\n" ";" lines "${listing}")
	foreach(line IN LISTS lines)
		if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^ @]+)$")
			list(APPEND offered "${CMAKE_MATCH_1}")
		endif()
	endforeach()
endforeach()

set(missing "")
foreach(name IN LISTS wanted)
	if(NOT name IN_LIST offered)
		list(APPEND missing "${name}")
	endif()
endforeach()
if(NOT wanted)
	message(FATAL_ERROR "${HOST} takes nothing from the engine's libraries: not the host this test reads")
endif()
if(missing)
	message(FATAL_ERROR "${HOST} takes [${missing}], which none of [${LIBRARIES}] defines")
endif()
list(LENGTH wanted count)
message(STATUS "all ${count} symbols the host takes are defined: [${wanted}]")
