# Unity batches: each target of ours compiles its sources in batches of eight, one translation unit
# a batch, so that the standard library's, Qt's, the JSON library's and the coroutines' templates
# are parsed and instantiated once a batch instead of once a source. That halves what a build
# costs. -DSKARNELIO_UNITY_BUILD=OFF compiles source by source.
#
# A batch is one translation unit, which asks two things of the sources in it:
# - names of internal linkage (an unnamed namespace, `static`) are unique in their target; two
#   alike are a compile error, or, with other parameters, two overloads of one name, so a helper
#   is named after what it does in its own file;
# - a file-scope `using namespace` would reach the sources after it, so a source that has one
#   (but for the literals' namespaces) is found here and compiled alone, as is every source with
#   definitions or options of its own (CMake's rule).
option(SKARNELIO_UNITY_BUILD "Compile each target's sources in batches of eight" ON)

if(SKARNELIO_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
    # GCC warns of a type that uses an unnamed namespace when it is defined in an included file,
    # where two translation units could see it (a header); in a batch every source is included,
    # so its coroutines' frames would all be reported, though each is seen by one unit only.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(skarnelio_settings INTERFACE -Wno-subobject-linkage)
    endif()
endif()

function(_skarnelio_compile_alone_what_opens_a_namespace directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.cpp$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE path)
            if(NOT EXISTS "${path}")
                continue()
            endif()
            file(STRINGS "${path}" usings REGEX "^using namespace ")
            # The lines' semicolons split them into list elements of their own.
            list(FILTER usings INCLUDE REGEX "^using namespace ")
            list(FILTER usings EXCLUDE REGEX "literals$")
            if(usings)
                set_property(SOURCE "${path}" TARGET_DIRECTORY ${target}
                    PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endforeach()
    get_property(children DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        _skarnelio_compile_alone_what_opens_a_namespace("${child}")
    endforeach()
endfunction()

# Once every target is known: the end of the top-level folder.
if(SKARNELIO_UNITY_BUILD)
    cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}"
        CALL _skarnelio_compile_alone_what_opens_a_namespace "${PROJECT_SOURCE_DIR}")
endif()
