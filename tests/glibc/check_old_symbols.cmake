# cmake -DHEADER=<OldGlibcSymbols.h> -DLIBRARIES=<lib.so;...> -DBASELINE=<2.x>
#       -P check_old_symbols.cmake
#
# Holds every ".symver NAME,NAME@GLIBC_x" of HEADER against the C libraries
# of the machine (readelf --dyn-syms): NAME must be bound to the newest
# version of NAME that LIBRARIES define at or before GLIBC_BASELINE, the
# entry every glibc since then has had.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")

vrl_require_settings(check_old_symbols HEADER LIBRARIES BASELINE)

find_program(READELF readelf REQUIRED)
set(symbols "")
foreach(library IN LISTS LIBRARIES)
	vrl_read_with(table "${READELF}" --dyn-syms -W FILE "${library}")
	string(APPEND symbols "${table}")
endforeach()

file(STRINGS "${HEADER}" bindings REGEX "\\.symver ")
if(NOT bindings)
	message(FATAL_ERROR "${HEADER} binds no symbol to a version")
endif()
set(faults "")
foreach(binding IN LISTS bindings)
	if(NOT binding MATCHES "\\.symver ([A-Za-z0-9_]+),([A-Za-z0-9_]+)@GLIBC_([0-9.]+)\"")
		list(APPEND faults "cannot read: ${binding}")
		continue()
	endif()
	set(name "${CMAKE_MATCH_1}")
	set(bound "${CMAKE_MATCH_3}")
	if(NOT CMAKE_MATCH_2 STREQUAL name)
		list(APPEND faults "${name} is bound to another symbol, ${CMAKE_MATCH_2}")
		continue()
	endif()
	# Defined entries only: an undefined one has UND where the section stands.
	string(REGEX MATCHALL "[0-9]+ [A-Z]+ +[A-Z]+ +[A-Z]+ +[0-9]+ ${name}@@?GLIBC_[0-9.]+" entries "${symbols}")
	set(found "")
	set(expected "")
	foreach(entry IN LISTS entries)
		string(REGEX REPLACE ".*@GLIBC_" "" v "${entry}")
		list(APPEND found "${v}")
		if(NOT v VERSION_GREATER BASELINE AND (expected STREQUAL "" OR v VERSION_GREATER expected))
			set(expected "${v}")
		endif()
	endforeach()
	list(JOIN found ", " versions)
	if(expected STREQUAL "")
		list(APPEND faults "${name}: the C library has no version of it up to GLIBC_${BASELINE} (it has: ${versions})")
	elseif(NOT bound STREQUAL expected)
		list(APPEND faults "${name} is bound to GLIBC_${bound}, but the entry since GLIBC_${BASELINE} is GLIBC_${expected} (the C library has: ${versions})")
	else()
		message(STATUS "${name}@GLIBC_${bound} (the C library has: ${versions})")
	endif()
endforeach()
if(faults)
	list(JOIN faults "; " text)
	message(FATAL_ERROR "${HEADER}: ${text}")
endif()
