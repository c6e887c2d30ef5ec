# 32-bit x86 Linux as the linux32 build, compiled by clang (for libFuzzer).
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux32.cmake)
set(CMAKE_C_COMPILER clang ${VRL_ABI_FLAGS})
set(CMAKE_CXX_COMPILER clang++ ${VRL_ABI_FLAGS})
