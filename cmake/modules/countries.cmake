# The country table of the core, generated from Debian's iso-codes (scripts/install-deps).
set(_iso_3166 "/usr/share/iso-codes/json/iso_3166-1.json")
if(NOT EXISTS "${_iso_3166}")
    message(FATAL_ERROR "${_iso_3166} is missing: run scripts/install-deps")
endif()
set(_country_table "${PROJECT_BINARY_DIR}/generated/country_table.cpp")
add_custom_command(
    OUTPUT "${_country_table}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${_iso_3166} -DOUTPUT=${_country_table}
            -P "${PROJECT_SOURCE_DIR}/tools/countries/make_country_table.cmake"
    DEPENDS "${_iso_3166}" "${PROJECT_SOURCE_DIR}/tools/countries/make_country_table.cmake"
    COMMENT "Generating the country table"
    VERBATIM)
target_sources(skarnelio_core PRIVATE "${_country_table}")
