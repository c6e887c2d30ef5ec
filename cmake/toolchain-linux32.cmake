# 32-bit x86 Linux with the machine's own g++ (-m32, from g++-multilib).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# SSE2 arithmetic instead of the x87 unit: floats and doubles round to
# their own precision at every step, whatever the register allocation, so
# inlining moves no result and every compiler of the two systems agrees.
# An engine may call in on a 4-byte aligned stack: functions that keep SSE
# data on theirs align it themselves.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
# Shared libraries are loaded into a foreign host process: carry the C++
# runtime inside so that they depend on the C library family only.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32 -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32 -static-libgcc -static-libstdc++")
