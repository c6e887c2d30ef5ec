# cmake -DMATCH=<vorlin_match> -DMETAMOD_ROOT=<server tree> -DSCENARIO=<file.vsc>
#       -DFRAMES=<n> -P compare_metamod_hosts.cmake
#
# Plays the scenario through vorlin_src under Metamod:Source twice: under
# the simulator's stand-in, and under the real Metamod:Source installed in
# the server tree (VRL_METAMOD_ROOT). Fails unless both pass and print the
# same digest of every trace and update decision, and the same answer set.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/MatchFigures.cmake")

vrl_require_settings(compare_metamod_hosts MATCH METAMOD_ROOT SCENARIO FRAMES)

set(play FIGURES "${VRL_MATCH_DIGEST}" "${VRL_MATCH_ANSWER_SET}"
	COMMAND "${MATCH}" --quiet --digest --engine source-metamod --frames ${FRAMES} "${SCENARIO}")

unset(ENV{VRL_METAMOD_ROOT})
unset(ENV{VRL_SOURCEHOOK_LIB})
vrl_play_match(ours digest_ours ${play})
set(ENV{VRL_METAMOD_ROOT} "${METAMOD_ROOT}")
vrl_play_match(real digest_real ${play})
if(NOT digest_ours STREQUAL digest_real)
	message(FATAL_ERROR "the hosts decide differently:\n  stand-in:             ${digest_ours}\n  real Metamod:Source:  ${digest_real}")
endif()
message(STATUS "both hosts: ${digest_ours}")
