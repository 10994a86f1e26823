// The map of the code (docs/ARCHITECTURE.md) and the contributors' guide name files and folders
// in backticks; each must still be there, or the map sends a newcomer nowhere.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path root = SKARNELIO_PROJECT_DIR;

// What the build makes, which the map names but the tree does not hold.
const std::set<std::string> generated = {"build-asan/", "build-fuzz/", "build_settings.h"};

std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The backticked words that name a file or folder: a slash or a file extension, no blank, no
// placeholder (`feature/<name>/`) and no pattern.
std::vector<std::string> pathsIn(const std::string& text) {
    static const std::regex quoted("`([^`\\s]+)`");
    static const std::regex pathLike(R"(.*/.*|.*\.(h|cpp|json|md|cmake|txt|proto))");
    std::vector<std::string> paths;
    for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
        const std::string word = (*it)[1];
        if (std::regex_match(word, pathLike) && word.find_first_of("<*\"") == std::string::npos &&
            word.find("…") == std::string::npos && word.find("://") == std::string::npos) {
            paths.push_back(word);
        }
    }
    return paths;
}

// Every path of the tree below the project's folders, relative to the project, folders ending in
// a slash.
const std::vector<std::string>& treePaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> found;
        for (const char* top : {"src", "tests", "tools", "cmake", "fuzz", "benchmarks", "scripts",
                                "docs", "packaging", ".ci"}) {
            if (!fs::exists(root / top)) {
                continue;
            }
            found.push_back(std::string(top) + "/");
            for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
                std::string path = fs::relative(entry.path(), root).generic_string();
                found.push_back(entry.is_directory() ? path + "/" : path);
            }
        }
        return found;
    }();
    return paths;
}

// A path as the map writes it: from the project, from src/, or the tail of a path its sentence
// places (`core_config/` inside `core/utils/`).
bool exists(const std::string& written) {
    if (generated.contains(written) || fs::exists(root / written) ||
        fs::exists(root / "src" / written)) {
        return true;
    }
    const std::string tail = "/" + written;
    for (const std::string& path : treePaths()) {
        const std::string folderTail = written.ends_with('/') ? tail : tail + "/";
        if (path.ends_with(tail) || path.ends_with(folderTail)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(ArchitectureMap, EveryFileAndFolderItNamesExists) {
    EXPECT_TRUE(exists("core/utils/utils.h"));
    EXPECT_TRUE(exists("core_config/"));
    EXPECT_FALSE(exists("core/utils/no_such_helper.h"));
    for (const char* document : {"docs/ARCHITECTURE.md", "CONTRIBUTING.md"}) {
        const std::vector<std::string> paths = pathsIn(read(root / document));
        EXPECT_GT(paths.size(), 20u) << document;
        for (const std::string& path : paths) {
            EXPECT_TRUE(exists(path)) << document << " names " << path;
        }
    }
}
