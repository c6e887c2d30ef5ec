# What the cmake -P comparison scripts read from a played match.

# The figures a match prints with --digest: the digest of every trace and
# update answer, and the set of update answers.
set(VRL_MATCH_DIGEST "digest [0-9a-f]+ \\([^)]*\\)")
set(VRL_MATCH_ANSWER_SET "answer set [0-9a-f]+")

# vrl_play_match(<label> <out> FIGURES <regex>... COMMAND <command> <arg>...):
# runs one match, which must pass and print a text for every regex; <out>
# holds those texts joined by ", ". <label> names the match in a failure.
function(vrl_play_match label out)
	cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FIGURES;COMMAND")
	execute_process(COMMAND ${arg_COMMAND}
		OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
	if(NOT rc EQUAL 0)
		message(FATAL_ERROR "${label}: the match failed (exit ${rc}):\n${text}\n${err}")
	endif()
	set(figures "")
	foreach(regex IN LISTS arg_FIGURES)
		string(REGEX MATCH "${regex}" figure "${text}")
		if(figure STREQUAL "")
			message(FATAL_ERROR "${label}: printed nothing like \"${regex}\":\n${text}")
		endif()
		list(APPEND figures "${figure}")
	endforeach()
	list(JOIN figures ", " joined)
	set(${out} "${joined}" PARENT_SCOPE)
endfunction()
