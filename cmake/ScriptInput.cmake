# What the cmake -P check scripts take in: their -D settings and the output
# of the tool that reads a built file.

# vrl_require_settings(<script> <var>...): fails unless each <var> is set.
function(vrl_require_settings script)
	foreach(var IN LISTS ARGN)
		if(NOT DEFINED ${var})
			message(FATAL_ERROR "${script}: ${var} not set")
		endif()
	endforeach()
endfunction()

# vrl_read_with(<out> <tool> <option>... FILE <file>): the standard output
# of `tool options file` in <out>; fails unless the tool exits with 0.
function(vrl_read_with out tool)
	cmake_parse_arguments(PARSE_ARGV 2 arg "" "FILE" "")
	execute_process(COMMAND "${tool}" ${arg_UNPARSED_ARGUMENTS} "${arg_FILE}"
		OUTPUT_VARIABLE text RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		get_filename_component(name "${tool}" NAME)
		list(JOIN arg_UNPARSED_ARGUMENTS " " options)
		message(FATAL_ERROR "${name} ${options} failed on ${arg_FILE}")
	endif()
	set(${out} "${text}" PARENT_SCOPE)
endfunction()

# vrl_dynamic_symbols(<out> <file> DEFINED|NEEDED): the names of file's
# dynamic symbol table (nm -D) that it defines, or that it needs from
# elsewhere (weak references, which need nothing, left out); a name the
# C library versions keeps its "@..." part.
function(vrl_dynamic_symbols out file which)
	find_program(NM nm REQUIRED)
	if(which STREQUAL "DEFINED")
		vrl_read_with(listing "${NM}" -D --defined-only FILE "${file}")
		set(pattern "^[0-9a-fA-F]+ [A-Za-z] ([^ ]+)$")
	else()
		vrl_read_with(listing "${NM}" -D --undefined-only FILE "${file}")
		set(pattern "^ +U ([^ ]+)$")
	endif()
	string(REPLACE "\n" ";" lines "${listing}")
	set(names "")
	foreach(line IN LISTS lines)
		if(line MATCHES "${pattern}")
			list(APPEND names "${CMAKE_MATCH_1}")
		endif()
	endforeach()
	set(${out} "${names}" PARENT_SCOPE)
endfunction()
