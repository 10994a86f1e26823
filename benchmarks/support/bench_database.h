#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <QTemporaryDir>

#include "core/repository/database.h"
#include "core/repository/database/database_schema.h"

// The benchmarks' database: a file in a temporary folder, opened through our wrapper or as a raw
// SQLCipher connection set up the way the wrapper sets it up, for baselines.
namespace BenchSupport {

inline constexpr std::string_view databaseKey = "YmVuY2htYXJrIGtleSBvZiAzOCBjaGFyYWN0ZXI";

struct DatabaseFolder {
    QTemporaryDir dir;
    std::filesystem::path file() const {
        return std::filesystem::path(dir.path().toStdString()) / "bench.sqlite";
    }
};

// Opened, keyed and migrated before it is handed out, so that no measurement pays for it.
inline std::unique_ptr<Database> openDatabase(const std::filesystem::path& file) {
    auto db = std::make_unique<Database>(
        Database::Options{.locateFile = [file] { return file; }, .key = std::string(databaseKey)});
    db->select("SELECT 1", {}, [](const SqliteStatement&) {});
    return db;
}

// The raw connection as the wrapper sets it up: keyed, the same page cache, the same schema.
inline sqlite3* openRawDatabase(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_key(db, databaseKey.data(), static_cast<int>(databaseKey.size()));
    sqlite3_exec(db, "PRAGMA cache_size = -65536;", nullptr, nullptr, nullptr);
    for (const auto* table : DatabaseSchema::allTables()) {
        sqlite3_exec(db, table->createStatement().c_str(), nullptr, nullptr, nullptr);
    }
    // The indexes too: a baseline without them would write less than the wrapper's file holds.
    for (const auto& index : DatabaseSchema::allIndexes()) {
        sqlite3_exec(db, index.createStatement().c_str(), nullptr, nullptr, nullptr);
    }
    return db;
}

}  // namespace BenchSupport
