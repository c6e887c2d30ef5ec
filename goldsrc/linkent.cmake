# The entity exports come from the one list in entity_names.txt, expanded at
# build time into a C++ source (one forwarding export per name) and, for the
# Windows shim, the module-definition file that fixes the export directory.
#
#   vrl_linkent_generate(<source-var> <def-var>)
#
# Sets <source-var> to the generated source and <def-var> to the generated
# .def, both in the calling directory's binary dir. Add the source to the
# shim target; on Windows add the .def as a source too (it is passed to the
# linker and alone decides the exports, so nothing may be dllexport).
function(vrl_linkent_generate out_source_var out_def_var)
	set(dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")
	set(source "${CMAKE_CURRENT_BINARY_DIR}/linkent_exports.cpp")
	set(def "${CMAKE_CURRENT_BINARY_DIR}/gsplug.def")
	add_custom_command(
		OUTPUT "${source}" "${def}"
		COMMAND "${CMAKE_COMMAND}"
			"-DNAMES=${dir}/entity_names.txt"
			"-DHEADER=${dir}/linkent.h"
			"-DSOURCE=${source}"
			"-DDEF=${def}"
			-P "${dir}/linkent_generate.cmake"
		DEPENDS "${dir}/entity_names.txt" "${dir}/linkent_generate.cmake"
		COMMENT "Generating the entity exports"
		VERBATIM)
	set(${out_source_var} "${source}" PARENT_SCOPE)
	set(${out_def_var} "${def}" PARENT_SCOPE)
endfunction()
