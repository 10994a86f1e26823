# Reading QR codes from pictures (feature/add_server/ui/image_qr_scan_source): Debian's libzbar.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
target_link_libraries(skarnelio_gui PRIVATE PkgConfig::ZBAR)
