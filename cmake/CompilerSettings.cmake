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
endif()
