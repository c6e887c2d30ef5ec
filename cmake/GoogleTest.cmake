# GoogleTest built from the Debian source package for whichever build this is
# (host, -m32 or MinGW), so every build tests with a matching library.
set(VRL_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
if(NOT EXISTS "${VRL_GTEST_SOURCE}/CMakeLists.txt")
	message(FATAL_ERROR "GoogleTest sources not found in ${VRL_GTEST_SOURCE}; install the googletest package (tools/install-deps.sh)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
if(WIN32)
	set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
add_subdirectory(${VRL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

