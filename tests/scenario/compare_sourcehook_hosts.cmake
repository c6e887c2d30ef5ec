# cmake -DMATCH=<vorlin_match> -DREAL_SOURCEHOOK=<library> -DSCENARIO=<file.vsc>
#       -DFRAMES=<n> -P compare_sourcehook_hosts.cmake
#
# Plays the scenario through vorlin_src under Metamod:Source twice: with our
# own hooking host, and with the real SourceHook the library makes
# (VRL_SOURCEHOOK_LIB). Fails unless both pass and print the same digest of
# every trace and update decision, and the same answer set.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")

vrl_require_settings(compare_sourcehook_hosts MATCH REAL_SOURCEHOOK SCENARIO FRAMES)

function(play label)
	execute_process(COMMAND "${MATCH}" --quiet --digest --engine source-metamod --frames ${FRAMES} "${SCENARIO}"
		OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "${label}: the match failed (exit ${rc}):\n${out}\n${err}")
	endif()
	string(REGEX MATCH "answer set [0-9a-f]+\n+digest [0-9a-f]+ \\([^)]*\\)" lines "${out}")
	if(lines STREQUAL "")
		message(FATAL_ERROR "${label}: printed no digest:\n${out}")
	endif()
	set(digest_${label} "${lines}" PARENT_SCOPE)
endfunction()

unset(ENV{VRL_SOURCEHOOK_LIB})
play(ours)
set(ENV{VRL_SOURCEHOOK_LIB} "${REAL_SOURCEHOOK}")
play(real)
if(NOT digest_ours STREQUAL digest_real)
	message(FATAL_ERROR "the hosts decide differently:\n  our host:        ${digest_ours}\n  real SourceHook: ${digest_real}")
endif()
message(STATUS "both hosts: ${digest_ours}")
