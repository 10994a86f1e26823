# QR codes of the interface (view/components/qr_code_view): Debian's libqrencode.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
target_link_libraries(skarnelio_gui PRIVATE PkgConfig::QRENCODE)
