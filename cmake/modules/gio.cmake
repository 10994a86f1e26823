# The desktop's proxy setting (platform/linux/gsettings_proxy_store), written through GIO's
# GSettings in the process instead of a program per key. Global: the tests' stand-in desktop
# makes key-file backends of its own.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET GLOBAL gio-2.0)
target_link_libraries(skarnelio_platform PRIVATE PkgConfig::GIO)
