/*
 * Creates a uniquely named temporary folder, points the home and XDG variables into it and
 * registers its removal at exit. Qt reads these variables, so they have to be set before the
 * application object is made.
 */
#include "support/test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::filesystem::path& homeRoot() {
    static std::filesystem::path root;
    return root;
}

void removeHome() {
    std::error_code ignored;
    std::filesystem::remove_all(homeRoot(), ignored);
}

}  // namespace

void prepareTestEnvironment() {
    // A platform chosen by the caller, such as xcb under xvfb-run, is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "skarnelio-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::abort();
    }
    homeRoot() = pattern;
    // Registered after homeRoot() was first called: exit runs in reverse, so the path still exists
    // when removeHome() reads it.
    std::atexit(removeHome);
    const auto& root = homeRoot();
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& [variable, folder] : folders) {
        const auto path = root / folder;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        setenv(variable, path.c_str(), 1);
    }
}
