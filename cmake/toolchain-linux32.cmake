# 32-bit x86 Linux with the machine's own g++ (-m32, from g++-multilib).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# SSE2 arithmetic instead of the x87 unit: floats and doubles round to
# their own precision at every step, whatever the register allocation, so
# inlining moves no result and every compiler of the two systems agrees.
# An engine may call in on a 4-byte aligned stack: functions that keep SSE
# data on theirs align it themselves.
# Part of the compiler command, so every compile and link has them (CMake's
# own checks included) and CMAKE_<LANG>_FLAGS only add to them.
set(VRL_ABI_FLAGS -m32 -msse2 -mfpmath=sse -mstackrealign)
set(CMAKE_C_COMPILER gcc ${VRL_ABI_FLAGS})
set(CMAKE_CXX_COMPILER g++ ${VRL_ABI_FLAGS})
# Shared libraries are loaded into a foreign host process: carry the C++
# runtime inside so that they depend on the C library family only
# (cmake/LinkRuntime.cmake).
set(VRL_LINK_OPTIONS "")
set(VRL_SHARED_LINK_OPTIONS -static-libgcc -static-libstdc++)
