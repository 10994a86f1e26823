/*
 * Packs the key, the callback and a path look-up into the options of a new Database; supportFolder
 * is called when locateFile runs, not while the options are built.
 */
#include "core/repository/database_provider.h"

std::shared_ptr<Database> makeApplicationDatabase(
    std::function<std::filesystem::path()> supportFolder, std::string key,
    DatabaseConnection::FileReplaced onFileReplaced) {
    return std::make_shared<Database>(
        Database::Options{.locateFile =
                              [supportFolder = std::move(supportFolder)] {
                                  return supportFolder() / std::string(Database::fileName);
                              },
                          .key = std::move(key),
                          .onFileReplaced = std::move(onFileReplaced)});
}
