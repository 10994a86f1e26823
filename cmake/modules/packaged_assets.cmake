# The packaged assets (the geo data files and the logo): in the "data/assets" folder beside the
# executable in the build tree, so that the built program runs where it is, and in share/skarnelio
# in the installation. The application looks in both, from its executable's folder, so that an
# installation runs from wherever it was put (a staging folder, a relocated prefix).
set(_assets_out "${PROJECT_BINARY_DIR}/src/data/assets")
set(_assets_sources
    "${SKARNELIO_GEO_DATA_DIR}/geoip.dat"
    "${SKARNELIO_GEO_DATA_DIR}/geosite.dat"
    "${PROJECT_SOURCE_DIR}/assets/skarnelio_logo.svg")
set(_assets_copies)
foreach(_asset IN LISTS _assets_sources)
    get_filename_component(_name "${_asset}" NAME)
    add_custom_command(
        OUTPUT "${_assets_out}/${_name}"
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${_asset}" "${_assets_out}/${_name}"
        DEPENDS "${_asset}"
        VERBATIM)
    list(APPEND _assets_copies "${_assets_out}/${_name}")
endforeach()
add_custom_target(skarnelio_assets ALL DEPENDS ${_assets_copies})
add_dependencies(skarnelio_assets skarnelio_geo_files)
add_dependencies(skarnelio skarnelio_assets)

include(GNUInstallDirs)
install(FILES ${_assets_sources} DESTINATION "${CMAKE_INSTALL_DATADIR}/skarnelio")
file(RELATIVE_PATH _installed_assets "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/skarnelio")
set_property(SOURCE "${PROJECT_SOURCE_DIR}/src/platform/linux/standard_application_folders.cpp"
             APPEND PROPERTY COMPILE_DEFINITIONS
             "SKARNELIO_INSTALLED_ASSETS_FOLDER=\"${_installed_assets}\"")
