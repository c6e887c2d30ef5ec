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
