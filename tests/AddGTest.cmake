# Registers a GoogleTest binary with CTest. Under an emulator (wine) the
# binary runs once as a whole; natively each test gets its own process.
function(vrl_add_gtest target)
	if(CMAKE_CROSSCOMPILING_EMULATOR)
		add_test(NAME ${target} COMMAND ${target})
	else()
		gtest_discover_tests(${target} TEST_PREFIX "${target}." DISCOVERY_TIMEOUT 60)
	endif()
endfunction()
