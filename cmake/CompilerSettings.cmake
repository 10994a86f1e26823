# One interface target that every target of ours links: language level, warnings and Qt strictness.
add_library(skarnelio_settings INTERFACE)
target_compile_features(skarnelio_settings INTERFACE cxx_std_20)
target_compile_options(skarnelio_settings INTERFACE -Wall -Wextra -Wno-missing-field-initializers
    -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wpedantic)
if(SKARNELIO_WERROR)
    target_compile_options(skarnelio_settings INTERFACE -Werror)
endif()
target_compile_definitions(skarnelio_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)

# __FILE__ (assertions, log contexts, test failures) names a source from the checkout, so that the
# compiler cache serves a clone in another folder with what an earlier checkout compiled.
target_compile_options(skarnelio_settings INTERFACE "-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")

include(CheckLinkerFlag)

# Debug information of the optimised build with debug information (RelWithDebInfo, the default
# of the Makefile): line tables by default, enough for backtraces, sanitizer reports and
# stepping by line; full information (variables, types) on request. Every test program links the
# whole core and its pictures: with full information a program carries about 250 MB of it, and
# writing it is a third of what a build costs.
set(SKARNELIO_DEBUG_INFO "lines" CACHE STRING "Debug information in optimised builds: lines or full")
set_property(CACHE SKARNELIO_DEBUG_INFO PROPERTY STRINGS lines full)
if(SKARNELIO_DEBUG_INFO STREQUAL "lines")
    target_compile_options(skarnelio_settings INTERFACE
        $<$<CONFIG:RelWithDebInfo>:-g1>)
elseif(SKARNELIO_DEBUG_INFO STREQUAL "full")
    # Compressed at link time, a build tree takes about a third of the disk and the debugger reads
    # it as before.
    check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" SKARNELIO_LINKER_COMPRESSES_DEBUG)
    if(SKARNELIO_LINKER_COMPRESSES_DEBUG)
        target_link_options(skarnelio_settings INTERFACE -Wl,--compress-debug-sections=zlib)
    endif()
else()
    message(FATAL_ERROR "SKARNELIO_DEBUG_INFO is lines or full, not ${SKARNELIO_DEBUG_INFO}")
endif()

# gold links the test programs in about half the time of the default linker.
check_linker_flag(CXX "-fuse-ld=gold" SKARNELIO_LINKER_GOLD)
if(SKARNELIO_LINKER_GOLD)
    target_link_options(skarnelio_settings INTERFACE -fuse-ld=gold)
endif()

set(CMAKE_AUTOMOC ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Sanitizer build (make test-asan): every target of ours, tests included, built with the given
# sanitizers; a report fails the test that caused it.
set(SKARNELIO_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(SKARNELIO_SANITIZE)
    target_compile_options(skarnelio_settings INTERFACE
        -fsanitize=${SKARNELIO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all
        # GCC 12's flow analysis under the sanitizers reports std::regex and std::function
        # members as maybe uninitialised; without the sanitizers the same code builds clean.
        -Wno-maybe-uninitialized)
    target_link_options(skarnelio_settings INTERFACE -fsanitize=${SKARNELIO_SANITIZE})
    # Every test runs with these (cmake/SkarnelioTest.cmake): leak reports of memory that a
    # library keeps of its own are left out (the file says which and why), and an undefined
    # behaviour report shows where it happened.
    # The leak check does not follow __tls_get_addr: GCC 12's runtime, on Debian 12's glibc, now
    # and then records a dynamic TLS block at a bogus address and size (the main thread's
    # "DTLS 20 at 0x1589b-0x10001699d", after a run under Xvfb that showed the QR screen), and
    # the check's tracer then dies reading it ("Tracer caught signal 11"), failing a test that
    # leaked nothing. In the runs that did not crash it scanned no such block at all.
    string(JOIN ":" _skarnelio_lsan_options
        "suppressions=${PROJECT_SOURCE_DIR}/tests/lsan_suppressions.txt" intercept_tls_get_addr=0)
    set(SKARNELIO_SANITIZER_ENVIRONMENT "LSAN_OPTIONS=${_skarnelio_lsan_options}"
        "UBSAN_OPTIONS=print_stacktrace=1")
    # GCC 12 with the sanitizers no longer sees that unframe() read the size before it reads past
    # the header, and takes the data of a QByteArray for its one-byte shared empty array
    # (-Warray-bounds); without the sanitizers the same file builds clean. The targets exist only
    # once src/ is read, hence the deferred call.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL set_source_files_properties
            "${PROJECT_SOURCE_DIR}/src/platform/core_host/traffic_counters.cpp"
            TARGET_DIRECTORY skarnelio_platform PROPERTIES COMPILE_OPTIONS -Wno-array-bounds)
    endif()
endif()
