# `cmake --install` (and `make install`) in the file-system hierarchy's layout under the prefix
# given at install time, inside DESTDIR: the program in bin/ without its debug information (the
# build tree's program keeps it), the packaged assets in share/skarnelio/
# (cmake/modules/packaged_assets.cmake), and the desktop entry, the icon and the AppStream file
# where desktops and software centres look for them. Nothing is written outside DESTDIR: the
# desktop finds the entry's handler of "skn" links in share/applications by itself, and `make run`
# registers the build tree's program for its user (scripts/register-url-scheme).
include(GNUInstallDirs)

# AppStream wants a reverse-DNS id; the desktop entry keeps the program's name, which is also the
# window's class and its desktop file name (main.cpp).
set(SKARNELIO_COMPONENT_ID "org.skarnelio.skarnelio" CACHE STRING
    "The AppStream id of the application")
# The release of PROJECT_VERSION, for the AppStream file and the package's changelog.
set(SKARNELIO_RELEASE_DATE "2026-12-16")

# What the installation takes from the build tree, made without the rest (tests, benchmarks): by
# `make install` and `make package`, which build this target and not all.
add_custom_target(skarnelio_installation)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS skarnelio RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(CODE "
    set(_program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/skarnelio\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all \"\${_program}\"
                    RESULT_VARIABLE _stripped)
    if(NOT _stripped EQUAL 0)
        message(FATAL_ERROR \"Stripping \${_program} failed\")
    endif()")

# The entry's Exec names the program under the prefix of this installation, which may differ from
# the one the build was configured with, so it is written at install time.
install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/packaging/linux/skarnelio.desktop.in\" _entry)
    string(REPLACE \"@EXEC@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/skarnelio\"
           _entry \"\${_entry}\")
    set(_entry_file
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/skarnelio.desktop\")
    message(STATUS \"Installing: \${_entry_file}\")
    file(WRITE \"\${_entry_file}\" \"\${_entry}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_entry_file}\")")

# The icon, drawn from the logo: scalable, and at the size launchers without SVG support take.
find_program(SKARNELIO_RSVG_CONVERT rsvg-convert REQUIRED)
set(_icon_png "${PROJECT_BINARY_DIR}/icons/skarnelio.png")
add_custom_command(
    OUTPUT "${_icon_png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/icons"
    COMMAND "${SKARNELIO_RSVG_CONVERT}" --width 256 --height 256 --output "${_icon_png}"
            "${PROJECT_SOURCE_DIR}/assets/skarnelio_logo.svg"
    DEPENDS "${PROJECT_SOURCE_DIR}/assets/skarnelio_logo.svg"
    VERBATIM)
add_custom_target(skarnelio_icon ALL DEPENDS "${_icon_png}")
add_dependencies(skarnelio_installation skarnelio skarnelio_icon)
install(FILES "${PROJECT_SOURCE_DIR}/assets/skarnelio_logo.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME skarnelio.svg)
install(FILES "${_icon_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps")

configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/skarnelio.metainfo.xml.in"
               "${PROJECT_BINARY_DIR}/${SKARNELIO_COMPONENT_ID}.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/${SKARNELIO_COMPONENT_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
