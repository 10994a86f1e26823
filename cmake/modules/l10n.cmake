# The text tables of the interface, compiled from the catalogues in src/l10n/catalog.
#
# skarnelio_l10n_tool (a host tool, tools/l10n) checks every catalogue against the English one and
# writes the class AppLocalizations (one member per text of en.json) and one C++ table per
# language; a catalogue that breaks a rule of the catalogue README fails the build. Adding or
# removing a catalogue re-runs CMake (the glob is CONFIGURE_DEPENDS).

add_library(skarnelio_l10n_rules STATIC
    "${PROJECT_SOURCE_DIR}/tools/l10n/catalog.cpp"
    "${PROJECT_SOURCE_DIR}/tools/l10n/catalog_rules.cpp"
    "${PROJECT_SOURCE_DIR}/tools/l10n/table_writer.cpp")
target_include_directories(skarnelio_l10n_rules PUBLIC "${PROJECT_SOURCE_DIR}/tools/l10n")
target_link_libraries(skarnelio_l10n_rules
    PUBLIC nlohmann_json::nlohmann_json PRIVATE skarnelio_settings)
# With the sanitizers, GCC 12 takes the states <regex> builds for uninitialised
# (-Wmaybe-uninitialized inside the standard library); only this file uses <regex>.
if(SKARNELIO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND
   CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set_source_files_properties("${PROJECT_SOURCE_DIR}/tools/l10n/catalog_rules.cpp"
        TARGET_DIRECTORY skarnelio_l10n_rules PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()

add_executable(skarnelio_l10n_tool "${PROJECT_SOURCE_DIR}/tools/l10n/main.cpp")
target_link_libraries(skarnelio_l10n_tool PRIVATE skarnelio_l10n_rules skarnelio_settings)
set_target_properties(skarnelio_l10n_tool PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tools")

set(SKARNELIO_L10N_CATALOG_DIR "${PROJECT_SOURCE_DIR}/src/l10n/catalog")
# Below a folder of its own, which the core hands on as an include path, so that no other generated
# file (the build settings) comes with it.
set(SKARNELIO_L10N_INCLUDE_DIR "${PROJECT_BINARY_DIR}/generated/texts")
set(SKARNELIO_L10N_GENERATED_DIR "${SKARNELIO_L10N_INCLUDE_DIR}/l10n")
file(GLOB l10n_catalogs CONFIGURE_DEPENDS "${SKARNELIO_L10N_CATALOG_DIR}/*.json")

set(l10n_tables "${SKARNELIO_L10N_GENERATED_DIR}/app_localizations_tables.cpp")
foreach(catalog IN LISTS l10n_catalogs)
    get_filename_component(code "${catalog}" NAME_WE)
    list(APPEND l10n_tables "${SKARNELIO_L10N_GENERATED_DIR}/app_localizations_${code}.cpp")
endforeach()
set(l10n_members "${SKARNELIO_L10N_GENERATED_DIR}/app_localizations_members.cpp")
# Reached as "l10n/app_localizations_interface.h".
set(l10n_interface "${SKARNELIO_L10N_GENERATED_DIR}/app_localizations_interface.h")

file(MAKE_DIRECTORY "${SKARNELIO_L10N_GENERATED_DIR}")
add_custom_command(
    OUTPUT ${l10n_interface} ${l10n_tables} ${l10n_members}
    COMMAND skarnelio_l10n_tool generate "${SKARNELIO_L10N_GENERATED_DIR}" ${l10n_catalogs}
    DEPENDS skarnelio_l10n_tool ${l10n_catalogs}
    COMMENT "Checking the text catalogues and writing the text tables"
    VERBATIM)
add_custom_target(skarnelio_l10n_tables DEPENDS ${l10n_interface} ${l10n_tables} ${l10n_members})

# Every target that links skarnelio_core waits for it, and so for the generated header.
target_sources(skarnelio_core PRIVATE ${l10n_interface} ${l10n_tables})
target_include_directories(skarnelio_core PUBLIC "${SKARNELIO_L10N_INCLUDE_DIR}")

# The tests list every member of AppLocalizations through this generated file.
set_property(GLOBAL PROPERTY SKARNELIO_L10N_MEMBERS_SOURCE "${l10n_members}")
