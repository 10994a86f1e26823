# The geo data files: their Protocol Buffers messages (compiled into skarnelio_geo_proto, which the
# core links) and the generator that makes geoip.dat and geosite.dat for the build tree's assets.
#
# For tests: SKARNELIO_GEO_DATA_DIR (a cache variable) is the folder that holds both files, and a
# test that links skarnelio_geo_data reads it as SKARNELIO_GEO_DATA_DIR from "geo_data_folder.h"
# and waits for the files to be made.
find_package(Protobuf REQUIRED)

set(_geo_proto "${PROJECT_SOURCE_DIR}/src/core/model/geo_data.proto")
set(_geo_proto_out "${PROJECT_BINARY_DIR}/generated/proto")
add_library(skarnelio_geo_proto STATIC)
protobuf_generate(TARGET skarnelio_geo_proto LANGUAGE cpp PROTOS "${_geo_proto}"
    IMPORT_DIRS "${PROJECT_SOURCE_DIR}/src" PROTOC_OUT_DIR "${_geo_proto_out}")
set_target_properties(skarnelio_geo_proto PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
# Generated code: our warning settings do not apply, and its headers are included as system ones.
target_include_directories(skarnelio_geo_proto SYSTEM PUBLIC "${_geo_proto_out}")
target_link_libraries(skarnelio_geo_proto PUBLIC protobuf::libprotobuf)
target_link_libraries(skarnelio_core PRIVATE skarnelio_geo_proto)

add_subdirectory("${PROJECT_SOURCE_DIR}/tools/geodata" "${PROJECT_BINARY_DIR}/tools/geodata")
