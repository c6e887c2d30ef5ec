# cmake -DLIBRARY=<lib.dll> -DALLOWED=<dll;...> -P check_imports.cmake
#
# Fails unless LIBRARY is a 32-bit PE DLL whose import directory names
# exactly the DLLs of ALLOWED, each once, read with i686-w64-mingw32-objdump
# -p. DLL names compare without case, as Windows loads them.

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptInput.cmake")

vrl_require_settings(check_imports LIBRARY ALLOWED)

find_program(OBJDUMP NAMES i686-w64-mingw32-objdump REQUIRED)
vrl_read_with(pe "${OBJDUMP}" -p FILE "${LIBRARY}")
if(NOT pe MATCHES "file format pei-i386")
	message(FATAL_ERROR "${LIBRARY} is not a 32-bit PE file")
endif()
if(NOT pe MATCHES "Characteristics[^\n]*\n([^\n]*\n)*[ \t]*DLL\n")
	message(FATAL_ERROR "${LIBRARY} is not a DLL")
endif()

string(REGEX MATCHALL "\n[ \t]*DLL Name: [^\n]*" lines "${pe}")
set(imports "")
foreach(line IN LISTS lines)
	string(REGEX REPLACE "^\n[ \t]*DLL Name: " "" dll "${line}")
	string(STRIP "${dll}" dll)
	string(TOUPPER "${dll}" dll)
	list(APPEND imports "${dll}")
endforeach()

list(TRANSFORM ALLOWED TOUPPER)
set(faults "")
foreach(dll IN LISTS imports)
	if(NOT dll IN_LIST ALLOWED)
		list(APPEND faults "imports ${dll}")
	endif()
endforeach()
foreach(dll IN LISTS ALLOWED)
	list(FIND imports "${dll}" at)
	if(at EQUAL -1)
		list(APPEND faults "does not import ${dll}")
	endif()
endforeach()
set(seen "")
foreach(dll IN LISTS imports)
	if(dll IN_LIST seen)
		list(APPEND faults "imports ${dll} twice")
	endif()
	list(APPEND seen "${dll}")
endforeach()
if(faults)
	list(JOIN faults "; " text)
	message(FATAL_ERROR "${LIBRARY}: ${text} (imports: ${imports}; allowed: ${ALLOWED})")
endif()
message(STATUS "${LIBRARY} imports: ${imports}")
