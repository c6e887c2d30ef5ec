# Tests run a second time under the real SourceHook (testhosts/sourcehook):
# the Source simulator's Metamod:Source host hands its plugins the host that
# the library named by VRL_SOURCEHOOK_LIB makes. Where that library is not
# built (a configure error under VRL_REQUIRE_HOSTS), one test per group says
# why and ends with ctest's skip code; one that was built but does not open
# fails the tests, as the simulator then loads no plugin.
include_guard(GLOBAL)

# Why the real SourceHook is not built here; empty when it is.
function(vrl_real_sourcehook_missing out)
	if(VRL_HAVE_REAL_SOURCEHOOK)
		set(${out} "" PARENT_SCOPE)
	elseif(NOT VRL_PLATFORM STREQUAL "linux32")
		set(${out} "the real SourceHook is built in the 32-bit Linux builds only" PARENT_SCOPE)
	else()
		set(${out} "the real SourceHook's source is not at ${VRL_HOSTS_DIR}/sourcehook-1.8 (a clone outside the workplace)" PARENT_SCOPE)
	endif()
endfunction()

# The gtest executable's tests that filter selects, once more under the
# real host, as <prefix><suite>.<test>; or <prefix>skipped.
function(vrl_gtest_under_real_sourcehook target prefix filter)
	vrl_real_sourcehook_missing(missing)
	vrl_gtest_under_host(${target} "${prefix}" "${filter}" "${missing}"
		"VRL_SOURCEHOOK_LIB=${VRL_REAL_SOURCEHOOK_LIB}" vrl_sourcehook_real)
endfunction()

# The same under a host that the environment setting puts in place and the
# target host_target builds; one skipped test when missing says why not.
# Further arguments are further test properties.
function(vrl_gtest_under_host target prefix filter missing setting host_target)
	if(missing)
		vrl_add_skip_test(${prefix}skipped "${missing}")
		return()
	endif()
	gtest_discover_tests(${target} TEST_PREFIX "${prefix}" TEST_FILTER "${filter}"
		DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
		PROPERTIES ENVIRONMENT "${setting}" ${ARGN})
	add_dependencies(${target} ${host_target})
endfunction()

# Another plugin's library whose hook managers are the real SourceHook
# header's macros, compiled against the host's public source in place. Not
# instrumented in the sanitizer builds: the header's delegates rely on casts
# the undefined-behaviour checks refuse, in code that is not ours.
function(vrl_add_real_sourcehook_plugin target)
	add_library(${target} SHARED ${ARGN})
	set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS ""
		CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
	target_include_directories(${target} SYSTEM PRIVATE "${VRL_HOSTS_DIR}/sourcehook-1.8")
	vrl_warnings(${target})
endfunction()
