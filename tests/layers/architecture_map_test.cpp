// The map of the code (docs/ARCHITECTURE.md) and the contributors' guide name files and folders
// in backticks; each must still be there, or the map sends a newcomer nowhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// The cell of the table row whose first cell starts with `change`.
std::string rowOf(const std::string& text, const std::string& change) {
    const std::size_t start = text.find("\n| " + change);
    if (start == std::string::npos) {
        return {};
    }
    return text.substr(start + 1, text.find('\n', start + 1) - start - 1);
}

// The sources and the English catalogue, from the project, with their texts.
const std::vector<std::pair<std::string, std::string>>& sources() {
    static const std::vector<std::pair<std::string, std::string>> files = [] {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
            const fs::path& path = entry.path();
            const std::string extension = path.extension().string();
            if (entry.is_regular_file() &&
                (extension == ".h" || extension == ".cpp" || path.filename() == "en.json")) {
                found.emplace_back(fs::relative(path, root).generic_string(), read(path));
            }
        }
        return found;
    }();
    return files;
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The sources that name `word` as a whole word.
std::vector<std::string> sourcesNaming(const std::string& word) {
    std::vector<std::string> found;
    for (const auto& [path, text] : sources()) {
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            if ((at == 0 || !isWordCharacter(text[at - 1])) &&
                (end == text.size() || !isWordCharacter(text[end]))) {
                found.push_back(path);
                break;
            }
        }
    }
    return found;
}

// Whether a backticked file or folder of the text is the source or holds it, written as the map
// writes paths (from the project, from src/, or a tail).
bool names(const std::vector<std::string>& written, const std::string& source) {
    const std::string path = "/" + source;
    for (const std::string& word : written) {
        const std::string tail = "/" + word;
        if (word.ends_with('/') ? path.find(tail) != std::string::npos : path.ends_with(tail)) {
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

// The names that carry a field of the form through the code besides its own: the choice it takes
// (an enumeration, the capitalised names of its type in the form's field list, OptionalText
// aside) and, for a field of a record the core we run may lack, that record's key, which the
// refusal of what the core lacks looks at.
std::vector<std::string> carriersOf(const std::string& field, const std::string& recordKey) {
    const std::string fields = read(root / "src/feature/server_forms/vpn_server_form_fields.h");
    std::vector<std::string> carriers;
    std::smatch declared;
    if (std::regex_search(fields, declared, std::regex("X\\(" + field + ",\\s*([^,]+),"))) {
        const std::string type = declared[1].str();
        static const std::regex capitalised("\\b[A-Z][A-Za-z0-9]*\\b");
        for (std::sregex_iterator it(type.begin(), type.end(), capitalised), end; it != end; ++it) {
            if (it->str() != "OptionalText") {
                carriers.push_back(it->str());
            }
        }
    }
    if (!recordKey.empty()) {
        carriers.push_back(recordKey);
    }
    return carriers;
}

// The recipe for a new field of a server's protocol names every file that the existing fields
// touch: each is followed from the form's field list through the code (a TLS and a REALITY field
// of the transport section, a field of one protocol, a WireGuard credential that the form checks),
// by its own name and by the names that carry it (its choice's enumeration, the REALITY record's
// key), and every source naming one must be named in the recipe, or lie in a folder it names. A
// recipe that misses one leaves a new field half made: absent from the core's configuration, a
// choice without its values, a feature the core lacks let through, or a secret shown in the clear.
TEST(ArchitectureMap, TheProtocolFieldRecipeNamesEveryFileAFieldTouches) {
    const struct {
        std::string field;
        std::string recordKey;
    } followed[] = {
        {"alpn", ""}, {"spiderX", "realitySettings"}, {"alterId", ""}, {"presharedKey", ""}};
    // The capitalised names are followed too: the choice of ALPN is an enumeration.
    EXPECT_EQ(carriersOf("alpn", ""), std::vector<std::string>{"Alpn"});
    const struct {
        const char* document;
        const char* row;
    } recipes[] = {
        {"CONTRIBUTING.md", "a field of a server's protocol"},
        {"docs/ARCHITECTURE.md", "a field of a server form"},
    };
    for (const auto& recipe : recipes) {
        const std::string row = rowOf(read(root / recipe.document), recipe.row);
        ASSERT_FALSE(row.empty()) << recipe.document;
        const std::vector<std::string> written = pathsIn(row);
        // No folder as wide as src/, which would hold every file.
        EXPECT_FALSE(names(written, "src/core/model/stored_record.h")) << recipe.document;
        for (const auto& [field, recordKey] : followed) {
            const std::vector<std::string> sources = sourcesNaming(field);
            // Still a field of the form: the check follows something.
            EXPECT_TRUE(std::find(sources.begin(), sources.end(),
                                  "src/feature/server_forms/vpn_server_form_fields.h") !=
                        sources.end())
                << field;
            std::vector<std::string> followedNames = {field};
            for (const std::string& carrier : carriersOf(field, recordKey)) {
                followedNames.push_back(carrier);
            }
            for (const std::string& name : followedNames) {
                for (const std::string& source : sourcesNaming(name)) {
                    EXPECT_TRUE(names(written, source))
                        << recipe.document << ": the field " << field << " is carried by " << name
                        << " in " << source << ", which the recipe does not name";
                }
            }
        }
    }
}
