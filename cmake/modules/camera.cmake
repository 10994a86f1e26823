# The QR reader's camera (feature/add_server/ui/camera_qr_scan_source): Qt Multimedia's capture
# session delivers the frames.
find_package(Qt6 6.4 REQUIRED COMPONENTS Multimedia)
target_link_libraries(skarnelio_gui PUBLIC Qt6::Multimedia)
