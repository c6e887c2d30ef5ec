# A format that is not a literal, or values that do not fit one, fail the
# build (tests/format holds every printf-style operation to it).
set(VRL_FORMAT_WARNINGS -Wformat=2 -Werror=format=2)

# Warnings for the project's own targets.
function(vrl_warnings target)
	target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow ${VRL_FORMAT_WARNINGS} -Wno-unused-parameter)
endfunction()

# The shipped code and everything it links: no exceptions, no RTTI.
function(vrl_no_exceptions target)
	target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
endfunction()
