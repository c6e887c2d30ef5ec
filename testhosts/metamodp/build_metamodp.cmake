# cmake -DSOURCE=<hosts>/metamod-p -DPATCH=<hosts>/metamod-p-gcc-dllexport.patch
#       -DWORK=<copy> -DPATCH_TOOL=<patch> -DMAKE_TOOL=<make> -DCXX=<mingw g++>
#       -P build_metamodp.cmake
#
# Builds Metamod-P's metamod.dll from a fresh copy of its public source (its
# Makefile builds inside the tree), with the patch that gives back its
# exports under GCC. The result: WORK/metamod/opt.win32/metamod.dll.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")
vrl_require_settings(build_metamodp SOURCE PATCH WORK PATCH_TOOL MAKE_TOOL CXX)

file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/" DESTINATION "${WORK}")

function(run what)
	execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}"
		OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "Metamod-P: ${what} failed (exit ${rc}):\n${out}\n${err}")
	endif()
endfunction()

run("the patch" "${PATCH_TOOL}" -p1 -i "${PATCH}")
run("make" "${MAKE_TOOL}" -j4 -C metamod "CC_WIN=${CXX} -static-libgcc" OS=windows OPT=opt win32)
if(NOT EXISTS "${WORK}/metamod/opt.win32/metamod.dll")
	message(FATAL_ERROR "Metamod-P: make built no metamod/opt.win32/metamod.dll")
endif()
