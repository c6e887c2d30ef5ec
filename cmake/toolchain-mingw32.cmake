# 32-bit x86 Windows with MinGW-w64 (i686-w64-mingw32-g++); programs run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# SSE2 arithmetic instead of the x87 unit, as in the 32-bit Linux build:
# the same rounding at every step, so both systems compute the same floats.
# Windows callers keep only 4-byte stack alignment: functions that keep SSE
# data on the stack align it themselves. Part of the compiler command, so
# every compile and link has them and CMAKE_<LANG>_FLAGS only add to them.
set(VRL_ABI_FLAGS -msse2 -mfpmath=sse -mstackrealign)
# The posix thread model: GoogleTest needs std::mutex, which the win32 model's
# libstdc++ lacks. Its winpthread is linked statically like the rest.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix ${VRL_ABI_FLAGS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix ${VRL_ABI_FLAGS})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static, so that programs and DLLs need no MinGW runtime DLL
# (libgcc_s, libstdc++, libwinpthread) beside them (cmake/LinkRuntime.cmake).
# --enable-stdcall-fixup: resolve undecorated names in .def files to their
# @N stdcall symbols without a warning for each.
set(VRL_LINK_OPTIONS -static -static-libgcc -static-libstdc++)
set(VRL_SHARED_LINK_OPTIONS -Wl,--enable-stdcall-fixup)

# Test programs (and try_run) go through wine with a prefix in the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh")
