# The QR reader's camera (feature/add_server/ui/camera_qr_scan_source): Qt Multimedia's capture
# session delivers the frames. GStreamer, on which it runs, is asked whether it has the elements
# of a camera session (feature/add_server/ui/camera_plugins).
find_package(Qt6 6.4 REQUIRED COMPONENTS Multimedia)
target_link_libraries(skarnelio_gui PUBLIC Qt6::Multimedia)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0)
target_link_libraries(skarnelio_gui PRIVATE PkgConfig::GSTREAMER)
