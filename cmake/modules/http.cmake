# The HTTP client's transfers (core/network): libcurl with OpenSSL, whose bounds Qt's client lacks.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl>=7.85)
# Only sources of the core call it, so the layer does not hand it on to what links it.
target_link_libraries(skarnelio_core PRIVATE PkgConfig::CURL)
