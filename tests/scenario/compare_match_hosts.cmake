# cmake -DMATCH=<vorlin_match> -DHOST_VARIABLE=<environment variable>
#       -DHOST=<its value> -DHOST_NAME=<text> -DSCENARIO=<file.vsc>
#       -DFRAMES=<n> -P compare_match_hosts.cmake
#
# Plays the scenario through vorlin_src under Metamod:Source twice: under
# the simulator's own hosts, and with HOST_VARIABLE set to HOST, which puts
# a real host in their place (VRL_SOURCEHOOK_LIB: the real SourceHook;
# VRL_METAMOD_ROOT: the real Metamod:Source of a server tree). Fails unless
# both pass and print the same digest of every trace and update decision,
# and the same answer set.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/MatchFigures.cmake")

vrl_require_settings(compare_match_hosts MATCH HOST_VARIABLE HOST HOST_NAME SCENARIO FRAMES)

set(play FIGURES "${VRL_MATCH_DIGEST}" "${VRL_MATCH_ANSWER_SET}"
	COMMAND "${MATCH}" --quiet --digest --engine source-metamod --frames ${FRAMES} "${SCENARIO}")

unset(ENV{VRL_SOURCEHOOK_LIB})
unset(ENV{VRL_METAMOD_ROOT})
vrl_play_match(ours digest_ours ${play})
set(ENV{${HOST_VARIABLE}} "${HOST}")
vrl_play_match(real digest_real ${play})
if(NOT digest_ours STREQUAL digest_real)
	message(FATAL_ERROR "the hosts decide differently:\n  our hosts: ${digest_ours}\n  ${HOST_NAME}: ${digest_real}")
endif()
message(STATUS "both hosts: ${digest_ours}")
