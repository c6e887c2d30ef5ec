# cmake -DMATCH=<vorlin_match.exe> -DRUN=<wine-run.sh> -DSCENARIO=<file.vsc>
#       -DFRAMES=<n> -DHOST=<metamod.dll> -DGAMEDIR=<its game directory>
#       -P compare_hosts.cmake
#
# Plays the scenario through vorlin_mm_win under our Metamod host and under
# the real Metamod-P, and fails unless both pass with the same digest of
# every trace and update answer and the same answer set.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/MatchFigures.cmake")
vrl_require_settings(compare_hosts MATCH RUN SCENARIO FRAMES HOST GAMEDIR)

set(args --quiet --no-audit --digest --frames ${FRAMES} "${SCENARIO}")

function(play label)
	vrl_play_match(${label} result FIGURES "${VRL_MATCH_DIGEST}" "${VRL_MATCH_ANSWER_SET}"
		COMMAND "${RUN}" "${MATCH}" ${args} ${ARGN})
	set(result_${label} "${result}" PARENT_SCOPE)
endfunction()

play(ours --metamod)
# A dedicated server: Metamod-P finds the engine's entries in swds.dll.
play(metamodp --shim "${HOST}" --game-dir "${GAMEDIR}")
if(NOT result_ours STREQUAL result_metamodp)
	message(FATAL_ERROR "the hosts decide differently:\n  our host:  ${result_ours}\n  Metamod-P: ${result_metamodp}")
endif()
message(STATUS "both hosts: ${result_ours}")
