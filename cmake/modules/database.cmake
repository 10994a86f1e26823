# The encrypted database: SQLCipher from the system, through its C API. Only this library is
# linked (never QtSql, whose driver brings the plain SQLite with the same symbol names), and
# SQLITE_HAS_CODEC makes sqlite3.h declare the key functions.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
target_link_libraries(skarnelio_core PUBLIC PkgConfig::SQLCIPHER)
target_compile_definitions(skarnelio_core PUBLIC SQLITE_HAS_CODEC)
