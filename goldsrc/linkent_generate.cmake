# cmake -DNAMES=<list> -DHEADER=<linkent.h> -DSOURCE=<out.cpp> -DDEF=<out.def> -P linkent_generate.cmake
#
# The list holds one name per line in ascending byte order. The .def gives
# GiveFnptrsToDll ordinal 1 under its undecorated name (it is __stdcall, so
# its symbol carries the @8 suffix) and every other export, the entity names
# and the five other entry points, the ordinals from 2 on in byte order.

cmake_minimum_required(VERSION 3.25)

foreach(var NAMES HEADER SOURCE DEF)
	if(NOT DEFINED ${var})
		message(FATAL_ERROR "linkent_generate: ${var} not set")
	endif()
endforeach()

set(entry_points GetEngineFunctions GetEntityAPI GetEntityAPI2 GetEntityAPI2_Post GetNewDLLFunctions)

file(STRINGS "${NAMES}" names)
set(line 0)
set(previous "")
set(body "")
foreach(name IN LISTS names)
	math(EXPR line "${line} + 1")
	if(NOT name MATCHES "^[A-Za-z0-9_]+$")
		message(FATAL_ERROR "${NAMES}:${line}: not a plain identifier: '${name}'")
	endif()
	if(name MATCHES "^[0-9]")
		message(FATAL_ERROR "${NAMES}:${line}: begins with a digit: '${name}'")
	endif()
	if(NOT previous STREQUAL "" AND NOT previous STRLESS name)
		message(FATAL_ERROR "${NAMES}:${line}: '${name}' is not after '${previous}' in byte order (or repeats it)")
	endif()
	if(name STREQUAL "GiveFnptrsToDll" OR name IN_LIST entry_points)
		message(FATAL_ERROR "${NAMES}:${line}: '${name}' is an entry point of the shim")
	endif()
	string(APPEND body "VRL_LINKENT_EXPORT(${name})\n")
	set(previous "${name}")
endforeach()
if(line EQUAL 0)
	message(FATAL_ERROR "${NAMES}: no names")
endif()

file(WRITE "${SOURCE}"
	"// Generated from entity_names.txt by linkent_generate.cmake; do not edit.\n"
	"#include \"${HEADER}\"\n\n"
	"${body}")

set(exports ${names} ${entry_points})
list(SORT exports COMPARE STRING CASE SENSITIVE)
set(def "LIBRARY gsplug.dll\nEXPORTS\n\tGiveFnptrsToDll=GiveFnptrsToDll@8 @1\n")
set(ordinal 2)
foreach(name IN LISTS exports)
	string(APPEND def "\t${name} @${ordinal}\n")
	math(EXPR ordinal "${ordinal} + 1")
endforeach()
file(WRITE "${DEF}" "${def}")
