# Warnings for the project's own targets. A format that is not a literal,
# or values that do not fit one, fail the build.
function(vrl_warnings target)
	target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wformat=2 -Werror=format=2 -Wno-unused-parameter)
endfunction()

# The shipped code and everything it links: no exceptions, no RTTI.
function(vrl_no_exceptions target)
	target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
endfunction()
