# The start's look at the displays the environment names (display_connection), before Qt's X
# platform would abort on one nobody serves: libxcb, which that platform connects with too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
target_link_libraries(skarnelio_app PRIVATE PkgConfig::XCB)
