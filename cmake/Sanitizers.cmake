# AddressSanitizer and UndefinedBehaviorSanitizer for everything in the build,
# GoogleTest included, so that no uninstrumented code sits between test and core.
# Any finding stops the program (ASan by default, UBSan by -fno-sanitize-recover).
# No vptr check: it needs RTTI, which the shipped code is built without, and
# would make RTTI code (tests) reference typeinfo the core never emits.
# float-cast-overflow is not part of "undefined" in g++: asked for by name.
# In the 32-bit build the shim and the stand-in mod are instrumented too and
# need the sanitizer runtimes (lib32asan8, lib32ubsan1) of the program that
# loads them.
if(VRL_SANITIZE)
	if(NOT VRL_PLATFORM STREQUAL "host" AND NOT VRL_PLATFORM STREQUAL "linux32")
		message(FATAL_ERROR "VRL_SANITIZE is supported in the host and linux32 builds only (this is ${VRL_PLATFORM})")
	endif()
	set(VRL_SANITIZERS address,undefined,float-cast-overflow)
	add_compile_options(-fsanitize=${VRL_SANITIZERS} -fno-sanitize=vptr -fno-omit-frame-pointer -fno-sanitize-recover=all)
	add_link_options(-fsanitize=${VRL_SANITIZERS} -fno-sanitize=vptr)
endif()

# libFuzzer's coverage in everything; only the fuzz targets link its main.
if(VRL_FUZZ)
	if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT VRL_SANITIZE)
		message(FATAL_ERROR "VRL_FUZZ needs clang and VRL_SANITIZE (the fuzz preset)")
	endif()
	add_compile_options(-fsanitize=fuzzer-no-link)
endif()
