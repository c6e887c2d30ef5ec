# Tests run a second time under the real Metamod:Source (testhosts/
# metamodsource): the Source simulator serves its Metamod calls through the
# Metamod:Source installed in the server tree VRL_METAMOD_ROOT names, in
# place of its stand-in. Where that host is not built, one test per group
# says why and ends with ctest's skip code.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/RealSourceHookTests.cmake)

# The gtest executable's tests that filter selects, once more under the
# real Metamod:Source, as <prefix><suite>.<test>; or <prefix>skipped.
function(vrl_gtest_under_real_metamod target prefix filter)
	set(missing "")
	if(NOT VRL_HAVE_REAL_MMS)
		set(missing "${VRL_REAL_MMS_MISSING}")
	endif()
	vrl_gtest_under_host(${target} "${prefix}" "${filter}" "${missing}"
		"VRL_METAMOD_ROOT=${VRL_REAL_MMS_ROOT}" vrl_mms_trees)
endfunction()
