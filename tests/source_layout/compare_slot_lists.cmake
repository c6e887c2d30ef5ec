# cmake -DOURS=<program> -DSDK=<program> -P compare_slot_lists.cmake
#
# Runs both slot-list programs (tests/source_layout/SdkSlotList.h, built
# once with our headers and once with the Source SDK's) and fails, naming
# each difference, unless they print the same slots.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")
vrl_require_settings(compare_slot_lists OURS SDK)

foreach(side OURS SDK)
	execute_process(COMMAND "${${side}}" OUTPUT_VARIABLE out_${side} RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "${${side}} failed: ${rc}")
	endif()
	string(REPLACE "\n" ";" lines_${side} "${out_${side}}")
endforeach()
set(differences "")
foreach(line IN LISTS lines_SDK)
	if(NOT line IN_LIST lines_OURS)
		string(REGEX REPLACE " .*" "" name "${line}")
		set(ours "")
		foreach(mine IN LISTS lines_OURS)
			if(mine MATCHES "^${name} ")
				set(ours "${mine}")
			endif()
		endforeach()
		string(APPEND differences "\n  SDK ${line}, ours ${ours}")
	endif()
endforeach()
if(differences OR NOT out_OURS STREQUAL out_SDK)
	message(FATAL_ERROR "our slots differ from the SDK's:${differences}")
endif()
list(LENGTH lines_SDK count)
message(STATUS "${count} slots as the SDK puts them")
