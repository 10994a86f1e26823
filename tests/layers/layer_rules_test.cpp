// The include rules of the layers (cmake/layers.json, the table CMake sorts the sources by),
// checked over every source.

#include <gtest/gtest.h>

#include <QLibraryInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// One entry of the table. The code never exempts a layer from its own list: mayInclude has to hold
// the layer's own name before its files may include each other.
struct LayerRule {
    std::string name;
    std::string target;
    // Searched rather than matched whole, so a pattern without its own `^` can hit anywhere in the
    // path.
    std::vector<std::regex> paths;
    std::set<std::string> mayInclude;
    // Names of Qt's header folders, such as QtWidgets, in the spelling qtModuleOf returns.
    std::set<std::string> qtModules;
    // Keys of LayerTable::libraries, not header names.
    std::set<std::string> libraries;
};

// The order of the layers is part of the rules, because layerOf takes the first one that matches.
struct LayerTable {
    std::vector<LayerRule> layers;
    // Library name → the header prefixes that name it.
    std::map<std::string, std::vector<std::string>> libraries;
};

// A value that is not an array of strings throws; repeated names collapse into one.
std::set<std::string> stringSet(const nlohmann::json& array) {
    return array.get<std::set<std::string>>();
}

// Read on the first call and kept for the whole run, so the LayerRule pointers that layerOf hands
// out stay valid. A missing key or malformed JSON throws out of the test that asked first, and
// since the static is then still unset, the next call tries again.
const LayerTable& table() {
    static const LayerTable loaded = [] {
        std::ifstream in(SKARNELIO_LAYERS_FILE);
        const auto json = nlohmann::json::parse(in);
        LayerTable result;
        for (const auto& layer : json.at("layers")) {
            LayerRule rule{layer.at("name"),
                           layer.at("target"),
                           {},
                           stringSet(layer.at("mayInclude")),
                           stringSet(layer.at("qtModules")),
                           stringSet(layer.at("libraries"))};
            // Each pattern is compiled here, once; one that is not a valid regular expression
            // throws while the table loads.
            for (const auto& pattern : layer.at("paths")) {
                rule.paths.emplace_back(pattern.get<std::string>());
            }
            result.layers.push_back(std::move(rule));
        }
        result.libraries =
            json.at("libraries").get<std::map<std::string, std::vector<std::string>>>();
        return result;
    }();
    return loaded;
}

// A text shorter than the prefix gives false, since substr cuts at the end of the text instead of
// failing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The layer of a path below src/: the first whose patterns match, as CMake sorts the files.
const LayerRule* layerOf(const std::string& path) {
    // Works on the text of the path alone, so the file need not exist. Where patterns of two
    // layers both match, the earlier entry wins, and reordering the table can move files to
    // another layer.
    for (const LayerRule& layer : table().layers) {
        for (const std::regex& pattern : layer.paths) {
            if (std::regex_search(path, pattern)) {
                return &layer;
            }
        }
    }
    return nullptr;
}

// Looks the target's layer up in the list of the including file's layer, so the answer depends on
// the direction. A path in no layer gives false on either side.
bool mayInclude(const std::string& from, const std::string& to) {
    const LayerRule* layer = layerOf(from);
    const LayerRule* target = layerOf(to);
    return layer && target && layer->mayInclude.contains(target->name);
}

// `quoted` decides how crossings treats the target: a quoted one is resolved to a file of the
// tree, an angle-bracket one is looked up as a Qt module or a library.
struct Include {
    std::string target;
    bool quoted;
};

// Reads line by line without evaluating conditions, so an include counts in every branch of an
// `#if`, also one that this platform does not compile.
std::vector<Include> includesOf(const fs::path& file) {
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line[hash] != '#') {
            continue;
        }
        // Blanks may stand on both sides of the `#`. In `#  include "a.h"` hash is 0, word is 3,
        // and the search for the opening delimiter starts at 10.
        const auto word = line.find_first_not_of(" \t", hash + 1);
        if (word == std::string::npos || line.compare(word, 7, "include") != 0) {
            continue;
        }
        // An include whose name comes from a macro has neither delimiter and is passed over.
        const auto open = line.find_first_of("\"<", word + 7);
        if (open == std::string::npos) {
            continue;
        }
        // The closing character must pair with the opening one. For `#include <vector>` open is 9
        // and close is 16, so 6 characters are taken: `vector`.
        const char closing = line[open] == '"' ? '"' : '>';
        const auto close = line.find(closing, open + 1);
        if (close != std::string::npos) {
            includes.push_back({line.substr(open + 1, close - open - 1), closing == '"'});
        }
    }
    return includes;
}

// The Qt module of an angle-bracket include (<QWidget>, <qwidget.h>, <QtWidgets/QWidget>,
// <QtWidgets>), or nothing.
std::optional<std::string> qtModuleOf(const std::string& header) {
    // The folder of the Qt that the test runs with; asked for once, as qtModuleOf runs for every
    // angle-bracket include.
    static const fs::path headers = QLibraryInfo::path(QLibraryInfo::HeadersPath).toStdString();
    const auto slash = header.find('/');
    // With a folder in the name the folder alone decides, without a look at the disk:
    // `QtWidgets/QWidget` gives QtWidgets, while `qcoro/qcorotask.h` gives nothing and is left to
    // libraryOf.
    if (slash != std::string::npos) {
        const std::string module = header.substr(0, slash);
        return startsWith(module, "Qt") ? std::optional(module) : std::nullopt;
    }
    // The folder check tells a module's own header from a plain header that also starts with Qt:
    // `QtGlobal` is no folder and goes on to the search below.
    if (startsWith(header, "Qt") && fs::is_directory(headers / header)) {
        return header;
    }
    // Spares the walk over the module folders for names such as `vector` or `zlib.h`.
    if (!startsWith(header, "Q") && !startsWith(header, "q")) {
        return std::nullopt;
    }
    for (const auto& module : fs::directory_iterator(headers)) {
        const std::string name = module.path().filename().string();
        if (startsWith(name, "Qt") && fs::exists(module.path() / header)) {
            return name;
        }
    }
    return std::nullopt;
}

// The library of a header, by the longest prefix that names one; nothing for a header of the C++
// standard library.
std::optional<std::string> libraryOf(const std::string& header) {
    // The longest prefix wins whatever the order of the map, so a general prefix can stand beside
    // a more specific one. An empty prefix never wins, because its size has to exceed 0.
    std::string library;
    std::size_t longest = 0;
    for (const auto& [name, prefixes] : table().libraries) {
        for (const std::string& prefix : prefixes) {
            if (prefix.size() > longest && startsWith(header, prefix)) {
                library = name;
                longest = prefix.size();
            }
        }
    }
    if (longest > 0) {
        return library;
    }
    // What no prefix names is taken for standard only without a dot, a slash or a leading Q:
    // `vector` passes, `zlib.h` does not. A Qt-like name that no module folder holds also ends up
    // as unlisted, so it is reported instead of slipping through.
    const bool standard = header.find_first_of("./") == std::string::npos &&
                          !startsWith(header, "Q") && !startsWith(header, "q");
    return standard ? std::nullopt : std::optional<std::string>("an unlisted library");
}

// The comparison includes the dot and is case-sensitive. A file with another extension is not
// checked at all, so a new kind of source has to be added here.
bool isSource(const fs::path& file) {
    static const std::set<std::string> extensions = {".h", ".hpp", ".hh", ".cpp", ".cc", ".cxx"};
    return extensions.contains(file.extension().string());
}

// Every include of the sources that crosses a rule, as "file: include (from → to)".
std::vector<std::string> crossings(const fs::path& sourceRoot) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        if (!entry.is_regular_file() || !isSource(entry.path())) {
            continue;
        }
        // Forward slashes on every platform, as the patterns and the expected texts are written
        // with them.
        const std::string path = fs::relative(entry.path(), sourceRoot).generic_string();
        const LayerRule* from = layerOf(path);
        // Without a layer there are no rules to hold the includes against, so the file itself is
        // reported, once, and its includes are not read.
        if (!from) {
            found.push_back(path + ": lies in no layer");
            continue;
        }
        const auto cross = [&](const std::string& include, const std::string& to) {
            found.push_back(path + ": " + include + " (" + from->name + " → " + to + ")");
        };
        for (const Include& include : includesOf(entry.path())) {
            if (include.quoted) {
                const fs::path written(include.target);
                // Compares whole path components, so a file name that merely contains two dots is
                // not refused. This comes before the lookup: such an include is reported even if
                // its target would be allowed.
                if (std::find(written.begin(), written.end(), "..") != written.end()) {
                    found.push_back(path + ": " + include.target + " (a path with ../)");
                    continue;
                }
                // The compiler looks beside the includer first, then below src/. What is found
                // in neither is generated outside src/ (build settings, moc output, messages).
                std::string resolved;
                // `ui/page.h` in core/deeplink/b.cpp becomes core/deeplink/ui/page.h, which lies
                // in gui. Looking up the text as written would miss that layer.
                if (const auto beside = entry.path().parent_path() / written; fs::exists(beside)) {
                    resolved = fs::relative(beside, sourceRoot).generic_string();
                } else if (fs::exists(sourceRoot / written)) {
                    resolved = include.target;
                } else {
                    continue;
                }
                const LayerRule* to = layerOf(resolved);
                // Judges the resolved path, but the report shows the include as written, so that
                // it can be searched for in the file.
                if (!to || !from->mayInclude.contains(to->name)) {
                    cross(include.target, to ? to->name : "no layer");
                }
            } else if (const auto module = qtModuleOf(include.target)) {
                // Qt is asked before the libraries; only a header that belongs to no module
                // reaches libraryOf.
                if (!from->qtModules.contains(*module)) {
                    cross("<" + include.target + ">", *module);
                }
            } else if (const auto library = libraryOf(include.target)) {
                // Headers of the standard library give no value above and never get here.
                if (!from->libraries.contains(*library)) {
                    cross("<" + include.target + ">", *library);
                }
            }
        }
    }
    // Directory iteration has no fixed order, and the tests compare whole lists. The order is by
    // bytes, which puts `<QWebSocket>` before `<qwebsocket.h>`.
    std::sort(found.begin(), found.end());
    return found;
}

std::string lines(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& line : list) {
        text += line + "\n";
    }
    return text;
}

// All names are gathered before any reference is checked, so a layer may name one that stands
// later in the table. A misspelt name would otherwise go unnoticed, since it simply matches
// nothing.
TEST(LayerRules, TheTableNamesOnlyItsOwnLayersAndLibraries) {
    std::set<std::string> names;
    for (const LayerRule& layer : table().layers) {
        EXPECT_TRUE(names.insert(layer.name).second) << "two layers named " << layer.name;
        EXPECT_FALSE(layer.paths.empty()) << layer.name;
    }
    for (const LayerRule& layer : table().layers) {
        for (const std::string& other : layer.mayInclude) {
            EXPECT_TRUE(names.contains(other)) << layer.name << " may include " << other;
        }
        for (const std::string& library : layer.libraries) {
            EXPECT_TRUE(table().libraries.contains(library)) << layer.name << " uses " << library;
        }
    }
}

// `viewer/x.h` guards against a pattern for `view` that also takes longer folder names; "none" and
// the empty target stand for a null layer.
TEST(LayerRules, EachPathFallsIntoItsLayer) {
    struct Case {
        const char* path;
        const char* layer;
        const char* target;
    } cases[] = {
        {"base/async/clock.h", "base", "skarnelio_base"},
        {"core/model/vpn.h", "model", "skarnelio_core"},
        {"core/model/v2ray/dns.h", "model", "skarnelio_core"},
        {"core/utils/validator.h", "core", "skarnelio_core"},
        {"feature/settings/settings_notifier.h", "feature", "skarnelio_core"},
        {"shared_channel/vpn_channel.h", "core", "skarnelio_core"},
        {"l10n/app_localizations.h", "l10n", "skarnelio_core"},
        {"l10n/view/interface_language.h", "gui", "skarnelio_gui"},
        {"view/router/router.h", "gui", "skarnelio_gui"},
        {"feature/settings/ui/settings_screen.h", "gui", "skarnelio_gui"},
        {"feature/app/ui/app.h", "gui", "skarnelio_gui"},
        {"platform/core_host/core_host.h", "platform", "skarnelio_platform"},
        {"startup.h", "app", "skarnelio_app"},
        {"viewer/x.h", "none", ""},
    };
    for (const Case& c : cases) {
        const LayerRule* layer = layerOf(c.path);
        EXPECT_EQ(layer ? layer->name : "none", c.layer) << c.path;
        EXPECT_EQ(layer ? layer->target : "", c.target) << c.path;
    }
}

TEST(LayerRules, AnIncludeUpwardsCrossesARule) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"core/model/vpn.cpp", "core/utils/aes_encryptor.h", false},
        {"core/model/vpn.cpp", "base/json/strict_json.h", true},
        {"core/model/rule_type_translation.cpp", "l10n/app_localizations.h", true},
        {"core/utils/validator.cpp", "core/model/vpn_protocol.h", true},
        {"base/provider/provider.h", "core/model/vpn.h", false},
        {"core/repository/database.h", "platform/fake/fake_vpn_channel.h", false},
        {"feature/settings/settings_notifier.h", "feature/settings/ui/settings_screen.h", false},
        {"feature/settings/settings_notifier.h", "core/utils/validator.h", true},
        {"core/utils/validator.h", "feature/settings/settings_notifier.h", false},
        {"platform/linux/lsof_port_owner_finder.h", "feature/developer/x.h", false},
        {"platform/linux/linux_dns_resolver.h", "core/utils/dns_resolver.h", true},
        {"platform/linux/linux_dns_resolver.h", "view/router/router.h", false},
        {"feature/app/ui/app.h", "platform/platform_factory.h", true},
        {"feature/app/ui/app.h", "startup.h", false},
        {"startup.cpp", "feature/app/ui/app.h", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mayInclude(c.from, c.to), c.allowed) << c.from << " → " << c.to;
    }
    // These lookups read the installed Qt headers, so its modules, QtWebSockets included, have to
    // be present.
    EXPECT_EQ(qtModuleOf("QWidget"), "QtWidgets");
    EXPECT_EQ(qtModuleOf("qwidget.h"), "QtWidgets");
    EXPECT_EQ(qtModuleOf("QtWebSockets"), "QtWebSockets");
    EXPECT_EQ(qtModuleOf("QDesktopServices"), "QtGui");
    EXPECT_EQ(qtModuleOf("qcoro/qcorotask.h"), std::nullopt);
    EXPECT_EQ(libraryOf("qcoro/qcorotask.h"), "QCoro Core");
    EXPECT_EQ(libraryOf("qcoro/qcoronetworkreply.h"), "QCoro Network");
    EXPECT_EQ(libraryOf("vector"), std::nullopt);
    EXPECT_EQ(libraryOf("zlib.h"), "an unlisted library");
}

// A small source tree per case, with the crossings each must give: the includes that once went
// through unseen.
TEST(LayerRules, EachKindOfCrossingIsFound) {
    struct File {
        const char* path;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<std::string> expected;
    } cases[] = {
        {"a path that climbs out of its folder",
         {{"core/utils/a.cpp", "#include \"../view/router/router.h\"\n"},
          {"view/router/router.h", ""}},
         {"core/utils/a.cpp: ../view/router/router.h (a path with ../)"}},
        {"an include found beside the includer",
         {{"core/deeplink/b.cpp", "#include \"ui/page.h\"\n"}, {"core/deeplink/ui/page.h", ""}},
         {"core/deeplink/b.cpp: ui/page.h (core → gui)"}},
        {"a header of a Qt module above the layer",
         {{"base/async/socket.h", "#include <QWebSocket>\n#include <qwebsocket.h>\n"}},
         {"base/async/socket.h: <QWebSocket> (base → QtWebSockets)",
          "base/async/socket.h: <qwebsocket.h> (base → QtWebSockets)"}},
        {"a library the layer does not use",
         {{"base/text/store.cpp", "#include <sqlite3.h>\n"},
          {"core/utils/scan.cpp", "#include <zbar.h>\n"}},
         {"base/text/store.cpp: <sqlite3.h> (base → SQLCipher)",
          "core/utils/scan.cpp: <zbar.h> (core → zbar)"}},
        {"a library no layer lists",
         {{"core/network/fetch.cpp", "#include <zlib.h>\n#include <vector>\n"}},
         {"core/network/fetch.cpp: <zlib.h> (core → an unlisted library)"}},
        {"a .hpp file",
         {{"core/utils/helper.hpp", "#include \"feature/settings/ui/settings_screen.h\"\n"},
          {"feature/settings/ui/settings_screen.h", ""}},
         {"core/utils/helper.hpp: feature/settings/ui/settings_screen.h (core → gui)"}},
        {"a folder in no layer",
         {{"viewer/x.cpp", "#include <vector>\n"}},
         {"viewer/x.cpp: lies in no layer"}},
        {"includes within the rules",
         {{"core/utils/c.cpp",
           "#include \"core/utils/c.h\"\n#include \"c.h\"\n#include \"c.moc\"\n"
           "#include <QNetworkReply>\n#include <openssl/evp.h>\n"},
          {"core/utils/c.h", "#include \"base/async/clock.h\"\n"},
          {"base/async/clock.h", "#include <qcoro/qcorotask.h>\n"}},
         {}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, deleted at the end of the round, so that no file of one case
        // can resolve an include of the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const fs::path root = dir.path().toStdString();
        for (const File& file : c.files) {
            fs::create_directories((root / file.path).parent_path());
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before crossings reads it.
            std::ofstream(root / file.path) << file.text;
        }
        // The expected lines must be listed in sorted order, as crossings returns them.
        EXPECT_EQ(lines(crossings(root)), lines(c.expected)) << c.what;
    }
}

TEST(LayerRules, NoSourceCrossesALayerRule) {
    const std::vector<std::string> found = crossings(SKARNELIO_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << lines(found);
}

}  // namespace
