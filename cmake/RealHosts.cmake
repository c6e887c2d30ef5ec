# The real hosts that interoperability tests build from their public source
# (VRL_HOSTS_DIR, outside the project). A plain build without one leaves its
# tests out and says so; with VRL_REQUIRE_HOSTS (CI) a missing host is a
# configure error, so that its tests cannot vanish unseen.
include_guard(GLOBAL)

# What the build leaves out for want of a host, and why.
function(vrl_host_missing what why)
	if(VRL_REQUIRE_HOSTS)
		message(FATAL_ERROR "Vorlin: ${what} cannot be built: ${why}; VRL_REQUIRE_HOSTS needs it "
			"(set VRL_HOSTS_DIR, or configure with -DVRL_REQUIRE_HOSTS=OFF to leave it out)")
	endif()
	set_property(GLOBAL APPEND PROPERTY VRL_LEFT_OUT "${what}: ${why}")
endfunction()

# A test that prints why it does not run and is counted as skipped (exit 77).
function(vrl_add_skip_test name reason)
	add_test(NAME ${name} COMMAND sh -c "echo \"skipped: $1\"; exit 77" sh "${reason}")
	set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# At the end of the configure: the list of what the build leaves out.
function(vrl_report_left_out)
	get_property(left GLOBAL PROPERTY VRL_LEFT_OUT)
	if(NOT left)
		return()
	endif()
	message(STATUS "Vorlin: this build leaves out (their tests skip and say why):")
	foreach(item IN LISTS left)
		message(STATUS "  - ${item}")
	endforeach()
endfunction()
