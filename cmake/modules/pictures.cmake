# Country flags (Debian's iso-flags-png-320x240), the pictures that stand in for a country, and the
# logo and channel icons of the house ad, compiled into a resource that the user interface links. The
# core names them by resource path (Utils::getCountryImage): ":/flags/<code>.png" and
# ":/assets/<name>.png".
set(_flag_dir "/usr/share/iso-flags-png-320x240")
set(_icon_dir "/usr/share/icons/Adwaita/48x48")
set(_pictures_qrc "${PROJECT_BINARY_DIR}/generated/pictures.qrc")
file(GLOB _flags "${_flag_dir}/[a-z][a-z].png")
if(NOT _flags OR NOT EXISTS "${_icon_dir}/legacy/web-browser.png")
    message(FATAL_ERROR "Flag or icon pictures are missing: run scripts/install-deps")
endif()
set(_qrc "<RCC>\n<qresource prefix=\"/flags\">\n")
foreach(_flag IN LISTS _flags)
    get_filename_component(_name "${_flag}" NAME)
    string(APPEND _qrc "<file alias=\"${_name}\">${_flag}</file>\n")
endforeach()
string(APPEND _qrc "</qresource>\n<qresource prefix=\"/assets\">\n"
    "<file alias=\"iran_flag.png\">${_flag_dir}/ir.png</file>\n"
    "<file alias=\"globe.png\">${_icon_dir}/legacy/web-browser.png</file>\n"
    "<file alias=\"ip.png\">${_icon_dir}/places/network-server.png</file>\n"
    "<file alias=\"site.png\">${_icon_dir}/legacy/applications-internet.png</file>\n"
    "<file alias=\"skarnelio_logo.svg\">${PROJECT_SOURCE_DIR}/assets/skarnelio_logo.svg</file>\n"
    "<file alias=\"channel_messenger.png\">${_icon_dir}/legacy/mail-send.png</file>\n"
    "<file alias=\"channel_photos.png\">${_icon_dir}/legacy/camera-photo.png</file>\n"
    "<file alias=\"channel_microblog.png\">${_icon_dir}/legacy/user-available.png</file>\n"
    "<file alias=\"channel_video.png\">${_icon_dir}/legacy/camera-video.png</file>\n"
    "</qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT "${_pictures_qrc}" CONTENT "${_qrc}")
qt_add_resources(_pictures_sources "${_pictures_qrc}")
# An object library: resources registered from a static library would be dropped by the linker.
add_library(skarnelio_pictures OBJECT ${_pictures_sources})
target_link_libraries(skarnelio_pictures PRIVATE Qt6::Core)
target_link_libraries(skarnelio_gui INTERFACE "$<TARGET_OBJECTS:skarnelio_pictures>")
add_dependencies(skarnelio_gui skarnelio_pictures)
