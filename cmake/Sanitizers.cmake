# AddressSanitizer and UndefinedBehaviorSanitizer for everything in the build,
# GoogleTest included, so that no uninstrumented code sits between test and core.
# Any finding stops the program (ASan by default, UBSan by -fno-sanitize-recover).
# No vptr check: it needs RTTI, which the shipped code is built without, and
# would make RTTI code (tests) reference typeinfo the core never emits.
if(VRL_SANITIZE)
	if(NOT VRL_PLATFORM STREQUAL "host")
		message(FATAL_ERROR "VRL_SANITIZE is supported in the host build only (this is ${VRL_PLATFORM})")
	endif()
	add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -fno-sanitize-recover=all)
	add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
endif()
