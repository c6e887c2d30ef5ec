# Tests run a second time under the real Metamod:Source (testhosts/
# metamodsource): the Source simulator serves its Metamod calls through the
# Metamod:Source installed in the server tree VRL_METAMOD_ROOT names, in
# place of its stand-in. Where that host is not built, one test per group
# says why and ends with ctest's skip code.
include_guard(DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/RealSourceHookTests.cmake)

# In the sanitizer builds no leak report for a program that runs the real
# Metamod:Source, which never frees the variables it makes (our library's
# leaks are checked by the same tests under the stand-in).
# As test properties: nothing, or the property and its value.
set(VRL_NO_HOST_LEAK_REPORT "")
if(VRL_SANITIZE)
	set(VRL_NO_HOST_LEAK_REPORT ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0")
endif()

# The gtest executable's tests that filter selects, once more under the
# real Metamod:Source, as <prefix><suite>.<test>; or <prefix>skipped.
function(vrl_gtest_under_real_metamod target prefix filter)
	set(missing "")
	if(NOT VRL_HAVE_REAL_MMS)
		set(missing "${VRL_REAL_MMS_MISSING}")
	endif()
	vrl_gtest_under_host(${target} "${prefix}" "${filter}" "${missing}"
		"VRL_METAMOD_ROOT=${VRL_REAL_MMS_ROOT}" vrl_mms_trees
		${VRL_NO_HOST_LEAK_REPORT})
endfunction()
