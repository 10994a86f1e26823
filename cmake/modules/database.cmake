# The encrypted database: SQLCipher from the system, through its C API. Only this library is
# linked (never QtSql, whose driver brings the plain SQLite with the same symbol names), and
# SQLITE_HAS_CODEC makes sqlite3.h declare the key functions. The core's own wrapper is the only
# code above it; skarnelio_sqlcipher is for the tests and benchmarks that reach below the wrapper.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
add_library(skarnelio_sqlcipher INTERFACE)
target_link_libraries(skarnelio_sqlcipher INTERFACE PkgConfig::SQLCIPHER)
target_compile_definitions(skarnelio_sqlcipher INTERFACE SQLITE_HAS_CODEC)
target_link_libraries(skarnelio_core PRIVATE skarnelio_sqlcipher)
