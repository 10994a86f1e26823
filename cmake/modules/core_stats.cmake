# The messages of the proxy core's statistics service (src/platform/core_host/core_stats.proto),
# compiled into skarnelio_core_stats_proto, which the platform layer links.
find_package(Protobuf REQUIRED)

set(_stats_proto "${PROJECT_SOURCE_DIR}/src/platform/core_host/core_stats.proto")
set(_stats_proto_out "${PROJECT_BINARY_DIR}/generated/proto")
add_library(skarnelio_core_stats_proto STATIC)
protobuf_generate(TARGET skarnelio_core_stats_proto LANGUAGE cpp PROTOS "${_stats_proto}"
    IMPORT_DIRS "${PROJECT_SOURCE_DIR}/src" PROTOC_OUT_DIR "${_stats_proto_out}")
set_target_properties(skarnelio_core_stats_proto PROPERTIES POSITION_INDEPENDENT_CODE ON
    AUTOMOC OFF)
# Generated code: our warning settings do not apply, and its headers are included as system ones.
target_include_directories(skarnelio_core_stats_proto SYSTEM PUBLIC "${_stats_proto_out}")
target_link_libraries(skarnelio_core_stats_proto PUBLIC protobuf::libprotobuf)
target_link_libraries(skarnelio_platform PRIVATE skarnelio_core_stats_proto)
