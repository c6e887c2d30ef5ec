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
if(WIN32)
	# Without its thread-safe form: on Windows that form starts a watcher
	# thread the first time a thread uses per-thread test state, and wine
	# kills a process that ends while a thread of it is still starting
	# (SIGSEGV after the tests passed). The tests run on one thread. PUBLIC:
	# the setting changes GoogleTest's classes, so every user needs it too.
	target_compile_definitions(gtest PUBLIC GTEST_IS_THREADSAFE=0)
	target_compile_options(gtest PRIVATE -include "${CMAKE_CURRENT_LIST_DIR}/GoogleTestAutoHandle.h")
endif()
include(GoogleTest)

