# cmake -DLINUX_MATCH=<vorlin_match> -DWINDOWS_MATCH=<vorlin_match.exe>
#       -DWINDOWS_RUN=<wine-run.sh> -DSCENARIO=<file.vsc> -DFRAMES=<n>
#       [-DMETAMOD=ON] -P compare_digests.cmake
#
# Plays the scenario through vorlin_gs (the Linux program) and through
# vorlin_gs_win (the Windows program under wine), with METAMOD also through
# vorlin_mm_win under our Metamod host (the Windows program's --metamod),
# and fails unless all pass and print the same digest of every trace and
# update answer.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/MatchFigures.cmake")

vrl_require_settings(compare_digests LINUX_MATCH WINDOWS_MATCH WINDOWS_RUN SCENARIO FRAMES)
if(NOT EXISTS "${LINUX_MATCH}")
	message(FATAL_ERROR "compare_digests: ${LINUX_MATCH} is not built; build the linux32 preset first (tools/run-tests.sh builds it before win32)")
endif()

set(args --quiet --no-audit --digest --frames ${FRAMES} "${SCENARIO}")

function(play label)
	vrl_play_match(${label} digest FIGURES "${VRL_MATCH_DIGEST}" COMMAND ${ARGN} ${args})
	set(digest_${label} "${digest}" PARENT_SCOPE)
endfunction()

play(linux "${LINUX_MATCH}")
play(windows ${WINDOWS_RUN} "${WINDOWS_MATCH}")
if(NOT digest_linux STREQUAL digest_windows)
	message(FATAL_ERROR "the builds decide differently:\n  vorlin_gs:     ${digest_linux}\n  vorlin_gs_win: ${digest_windows}\n"
		"(both must compute floats with SSE2, which the toolchain files put into the compiler command; a build tree "
		"configured with older toolchain files keeps its old compiler: configure it afresh, cmake --preset NAME --fresh)")
endif()
if(METAMOD)
	play(metamod ${WINDOWS_RUN} "${WINDOWS_MATCH}" --metamod)
	if(NOT digest_linux STREQUAL digest_metamod)
		message(FATAL_ERROR "the Metamod form decides differently:\n  vorlin_gs:     ${digest_linux}\n  vorlin_mm_win: ${digest_metamod}")
	endif()
endif()
message(STATUS "every form: ${digest_linux}")
