# cmake -DLIBRARY=<lib.so> -DNEWEST=<2.x> -P check_glibc_versions.cmake
#
# Fails unless every version that LIBRARY needs (readelf -V, its version
# needs section) is a plain GLIBC_x.y[.z] no newer than NEWEST. A private or
# feature version (GLIBC_PRIVATE, GLIBC_ABI_DT_RELR) fails as well: older C
# libraries do not have it either.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ScriptInput.cmake")

vrl_require_settings(check_glibc_versions LIBRARY NEWEST)

find_program(READELF readelf REQUIRED)
vrl_read_with(versions "${READELF}" -V -W FILE "${LIBRARY}")

# Only the needs section: the library's own version definitions do not count.
string(FIND "${versions}" "Version needs section" at)
if(at EQUAL -1)
	message(FATAL_ERROR "${LIBRARY} has no version needs section")
endif()
string(SUBSTRING "${versions}" ${at} -1 needs)

string(REGEX MATCHALL "Name: [^ \t\n]+" names "${needs}")
set(newest "")
set(bad "")
foreach(entry IN LISTS names)
	string(REGEX REPLACE "^Name: " "" name "${entry}")
	if(name MATCHES "^GLIBC_([0-9]+(\\.[0-9]+)+)$")
		set(v "${CMAKE_MATCH_1}")
		if(v VERSION_GREATER NEWEST)
			list(APPEND bad "${name}")
		endif()
		if(newest STREQUAL "" OR v VERSION_GREATER newest)
			set(newest "${v}")
		endif()
	else()
		list(APPEND bad "${name}")
	endif()
endforeach()
if(bad)
	list(REMOVE_DUPLICATES bad)
	message(FATAL_ERROR "${LIBRARY} needs ${bad}; allowed is nothing newer than GLIBC_${NEWEST}")
endif()
if(newest STREQUAL "")
	message(FATAL_ERROR "${LIBRARY} needs no GLIBC version at all; is it linked against the C library?")
endif()
message(STATUS "${LIBRARY} needs GLIBC_${newest} at most")
