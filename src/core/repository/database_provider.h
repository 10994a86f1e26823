#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/provider/provider.h"
#include "core/repository/database.h"

// The single Database of the run. It opens lazily, at its first statement, and then lives as long
// as the container. Only start-up knows the application-support folder and the key (a build
// setting), so the root container overrides it with makeApplicationDatabase(); tests override it
// with a database of their own.
inline const Provider<Database> databaseProvider{"databaseProvider",
                                                 Provider<Database>::Unimplemented{}};

// The database "skarnelio.sqlite" in the folder that `supportFolder` gives when it is first
// needed; `onFileReplaced` hears of a file that could not be read and was kept aside.
std::shared_ptr<Database> makeApplicationDatabase(
    std::function<std::filesystem::path()> supportFolder, std::string key,
    DatabaseConnection::FileReplaced onFileReplaced = {});
