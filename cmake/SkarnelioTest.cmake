# skarnelio_add_test(<name> SOURCES <files> [LIBS <targets>] [LABELS <labels>] [GUI]
#                    [ENVIRONMENT <VAR=value>...] [TIMEOUT <seconds>])
#
# One GoogleTest executable; each of its test cases becomes one CTest test carrying the labels.
# Every case runs in its own process with a fresh temporary HOME and XDG folders (made by the test
# main), the offscreen Qt platform, TZ=UTC and LANG=C.UTF-8, unless ENVIRONMENT says otherwise.
# GUI tests get a QApplication, the others a QCoreApplication.
include(GoogleTest)
find_package(GTest REQUIRED)

function(skarnelio_add_test name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;LAUNCHER" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        set(main skarnelio_test_main_gui)
    else()
        set(main skarnelio_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${main} ${ARG_LIBS} skarnelio_settings)
    # CTest applies the settings in order, so the test's own, coming last, win.
    set(environment QT_QPA_PLATFORM=offscreen TZ=UTC LANG=C.UTF-8 ${SKARNELIO_SANITIZER_ENVIRONMENT}
        ${ARG_ENVIRONMENT})
    # A launcher (SKARNELIO_WITH_XVFB for a real window) runs the discovery and every test.
    if(ARG_LAUNCHER)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${name}_TESTS)
    # Properties are set by a script of our own that runs after the discovery: values handed to
    # gtest_discover_tests are flattened, so a list (two labels, several variables) would keep only
    # its first element.
    set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
    file(WRITE "${properties_file}"
        "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS [==[${ARG_LABELS}]==]\n"
        "      ENVIRONMENT [==[${environment}]==] TIMEOUT ${ARG_TIMEOUT})\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()

# Adds every direct subdirectory that has a CMakeLists.txt (but "support"), so that a new test
# folder needs no edit of its parent.
function(skarnelio_add_test_subdirectories)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
    foreach(child IN LISTS children)
        get_filename_component(child_name "${child}" NAME)
        if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt" AND NOT child_name STREQUAL "support")
            add_subdirectory("${child}")
        endif()
    endforeach()
endfunction()

# The launcher of a test that needs a real window: an X server of the test's own
# (tests/support/with-xvfb; -s WIDTHxHEIGHT sets its screen).
find_program(SKARNELIO_XVFB_EXECUTABLE Xvfb REQUIRED)
set(SKARNELIO_WITH_XVFB "${PROJECT_SOURCE_DIR}/tests/support/with-xvfb")

# skarnelio_add_xvfb_screenshots(<test name> <target> <gtest filter>)
# Runs the screenshot tests of a target once more in a real window of an X server of their own;
# the tests tell the two runs apart by QGuiApplication::platformName().
function(skarnelio_add_xvfb_screenshots test_name target filter)
    add_test(NAME ${test_name}
        COMMAND ${SKARNELIO_WITH_XVFB} -s 1280x1024 $<TARGET_FILE:${target}> --gtest_filter=${filter})
    set(environment QT_QPA_PLATFORM=xcb TZ=UTC LANG=C.UTF-8 ${SKARNELIO_SANITIZER_ENVIRONMENT})
    set_tests_properties(${test_name} PROPERTIES LABELS ui ENVIRONMENT "${environment}" TIMEOUT 120)
endfunction()
