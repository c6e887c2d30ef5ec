# vrl_win32_dll(<target>): links the shared library <target> as one of our
# shipped Windows libraries: no C runtime DLL and no MinGW runtime DLL, only
# the system's KERNEL32.dll and what the code itself imports (WSOCK32.dll).
# The entry point is the start-up of vrl_win32_crt, which runs the static
# constructors and calls DllMain.
#
# vrl_win32_check_imports(<test-name> <target> <dll>...): a test that fails
# unless the built library imports from exactly those DLLs.

function(vrl_win32_dll target)
	target_link_options(${target} PRIVATE
		-nostdlib
		-Wl,--entry,_VrlDllStartup@12
		-Wl,--no-undefined)
	# Our runtime and MinGW's static libraries refer to each other.
	target_link_libraries(${target} PRIVATE
		"$<LINK_GROUP:RESCAN,vrl_win32_crt,mingwex,gcc>"
		kernel32)
endfunction()

function(vrl_win32_check_imports test_name target)
	add_test(NAME ${test_name}
		COMMAND "${CMAKE_COMMAND}"
			"-DLIBRARY=$<TARGET_FILE:${target}>"
			"-DALLOWED=${ARGN}"
			-P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_imports.cmake")
endfunction()
