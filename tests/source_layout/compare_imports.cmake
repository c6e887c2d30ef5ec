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

vrl_dynamic_symbols(needed "${HOST}" NEEDED)
set(wanted "")
foreach(name IN LISTS needed)
	if(NOT name MATCHES "@")
		list(APPEND wanted "${name}")
	endif()
endforeach()
set(offered "")
foreach(library IN LISTS LIBRARIES)
	vrl_dynamic_symbols(names "${library}" DEFINED)
	list(APPEND offered ${names})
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
