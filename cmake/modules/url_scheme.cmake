# The desktop entry that makes the installed application the handler of "skn" links, registered
# with xdg-mime when installing. `make run` registers the built program the same way
# (scripts/register-url-scheme).
include(GNUInstallDirs)
file(READ "${PROJECT_SOURCE_DIR}/packaging/linux/skarnelio.desktop.in" _desktop)
string(REPLACE "@EXEC@" "${CMAKE_INSTALL_FULL_BINDIR}/skarnelio" _desktop "${_desktop}")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/skarnelio.desktop" CONTENT "${_desktop}")
install(FILES "${PROJECT_BINARY_DIR}/skarnelio.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(CODE [[
    find_program(_xdg_mime xdg-mime)
    if(_xdg_mime)
        execute_process(COMMAND "${_xdg_mime}" default skarnelio.desktop x-scheme-handler/skn)
    else()
        message(STATUS "xdg-mime is missing: skn links will not reach the application")
    endif()
]])
