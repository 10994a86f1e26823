# Writes the country table of the core from Debian's iso-codes list of ISO 3166-1 countries.
# cmake -DINPUT=<iso_3166-1.json> -DOUTPUT=<country_table.cpp> -P make_country_table.cmake
file(READ "${INPUT}" json)
string(JSON count LENGTH "${json}" "3166-1")
set(entries)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON entry GET "${json}" "3166-1" ${index})
    string(JSON code GET "${entry}" "alpha_2")
    # The common name ("Taiwan") where the standard gives one, else the short name.
    string(JSON name ERROR_VARIABLE missing GET "${entry}" "common_name")
    if(missing)
        string(JSON name GET "${entry}" "name")
    endif()
    if(NOT code MATCHES "^[A-Z][A-Z]$" OR name MATCHES "\\)\"")
        message(FATAL_ERROR "Unexpected country entry ${index} in ${INPUT}")
    endif()
    list(APPEND entries "${code}\t${name}")
endforeach()
list(SORT entries)
set(body)
foreach(entry IN LISTS entries)
    string(REPLACE "\t" ";" fields "${entry}")
    list(GET fields 0 code)
    list(GET fields 1 name)
    string(APPEND body "    {\"${code}\", R\"(${name})\"},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include <array>
#include <span>

#include \"core/utils/country.h\"

namespace {
constexpr std::array<Country, ${count}> countries = {{
${body}}};
}  // namespace

std::span<const Country> countryTable() {
    return countries;
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
