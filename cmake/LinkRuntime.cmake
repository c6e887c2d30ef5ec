# How the toolchain file links the runtimes: VRL_LINK_OPTIONS into every
# program and library, VRL_SHARED_LINK_OPTIONS into shared libraries and
# modules as well. Link options, so a user's CMAKE_*_LINKER_FLAGS add to
# them and cannot drop them.
add_link_options(${VRL_LINK_OPTIONS})
if(VRL_SHARED_LINK_OPTIONS)
	add_link_options("$<$<IN_LIST:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY;MODULE_LIBRARY>:${VRL_SHARED_LINK_OPTIONS}>")
endif()
