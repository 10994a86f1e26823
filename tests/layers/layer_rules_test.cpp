// The include rules of the layers (docs/ARCHITECTURE.md, "Layers"), checked over every source.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Layer { base, model, l10n, core, platform, gui, app };

const char* layerName(Layer layer) {
    switch (layer) {
        case Layer::base:
            return "base";
        case Layer::model:
            return "core/model";
        case Layer::l10n:
            return "l10n";
        case Layer::core:
            return "core";
        case Layer::platform:
            return "platform";
        case Layer::gui:
            return "gui";
        case Layer::app:
            return "start-up";
    }
    return "?";
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The layer of a path below src/, as cmake/SourceGroups.cmake and src/CMakeLists.txt sort files.
Layer layerOf(const std::string& path) {
    if (path.find('/') == std::string::npos) {
        return Layer::app;
    }
    if (startsWith(path, "feature/app/") || startsWith(path, "ui/") || startsWith(path, "view/") ||
        path.find("/ui/") != std::string::npos || path.find("/view/") != std::string::npos) {
        return Layer::gui;
    }
    if (startsWith(path, "base/")) {
        return Layer::base;
    }
    if (startsWith(path, "platform/")) {
        return Layer::platform;
    }
    if (startsWith(path, "core/model/")) {
        return Layer::model;
    }
    if (startsWith(path, "l10n/")) {
        return Layer::l10n;
    }
    return Layer::core;
}

// Whether code of one layer may include a file of another: each layer takes only what lies below
// it; the records of core/model take only base, the headless l10n and themselves.
bool mayInclude(Layer from, Layer to) {
    switch (from) {
        case Layer::base:
            return to == Layer::base;
        case Layer::model:
            return to == Layer::base || to == Layer::model || to == Layer::l10n;
        case Layer::l10n:
        case Layer::core:
            return to == Layer::base || to == Layer::model || to == Layer::l10n ||
                   to == Layer::core;
        case Layer::platform:
            return to != Layer::gui && to != Layer::app;
        case Layer::gui:
            return to != Layer::app;
        case Layer::app:
            return true;
    }
    return false;
}

// The Qt modules a layer may include headers of.
bool mayUseQtModule(Layer layer, std::string_view module) {
    static const std::set<std::string_view> core = {"QtCore", "QtNetwork", "QtWebSockets",
                                                    "QtConcurrent"};
    switch (layer) {
        case Layer::base:
            return module == "QtCore";
        case Layer::model:
        case Layer::l10n:
        case Layer::core:
            return core.contains(module);
        case Layer::platform:
            return core.contains(module) || module == "QtGui";
        case Layer::gui:
        case Layer::app:
            return true;
    }
    return false;
}

struct Include {
    std::string target;
    bool quoted;
};

std::vector<Include> includesOf(const fs::path& file) {
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line[hash] != '#') {
            continue;
        }
        const auto word = line.find_first_not_of(" \t", hash + 1);
        if (word == std::string::npos || line.compare(word, 7, "include") != 0) {
            continue;
        }
        const auto open = line.find_first_of("\"<", word + 7);
        if (open == std::string::npos) {
            continue;
        }
        const char closing = line[open] == '"' ? '"' : '>';
        const auto close = line.find(closing, open + 1);
        if (close != std::string::npos) {
            includes.push_back({line.substr(open + 1, close - open - 1), closing == '"'});
        }
    }
    return includes;
}

// The Qt module of an angle-bracket include (<QWidget>, <QtWidgets/QWidget>), or nothing.
std::optional<std::string> qtModuleOf(const std::string& header) {
    static const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    static const char* modules[] = {"QtCore",       "QtGui",        "QtWidgets",    "QtNetwork",
                                    "QtSvg",        "QtWebSockets", "QtConcurrent", "QtTest",
                                    "QtSvgWidgets", "QtOpenGL",     "QtMultimedia"};
    const auto slash = header.find('/');
    if (slash != std::string::npos) {
        const std::string module = header.substr(0, slash);
        return startsWith(module, "Qt") ? std::optional(module) : std::nullopt;
    }
    if (!startsWith(header, "Q")) {
        return std::nullopt;
    }
    for (const char* module : modules) {
        if (QFileInfo::exists(headers + QStringLiteral("/") + QString::fromLatin1(module) +
                              QStringLiteral("/") + QString::fromStdString(header))) {
            return std::string(module);
        }
    }
    return std::nullopt;
}

// Every include of the sources that crosses a rule, as "file: include (from → to)".
std::vector<std::string> crossings(const fs::path& sourceRoot) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        const std::string path = fs::relative(entry.path(), sourceRoot).generic_string();
        const Layer from = layerOf(path);
        for (const Include& include : includesOf(entry.path())) {
            if (include.quoted) {
                // Files next to the includer (moc output) and generated headers outside src/
                // are not sorted into layers.
                if (!fs::exists(sourceRoot / include.target)) {
                    continue;
                }
                const Layer to = layerOf(include.target);
                if (!mayInclude(from, to)) {
                    found.push_back(path + ": " + include.target + " (" + layerName(from) + " → " +
                                    layerName(to) + ")");
                }
            } else if (const auto module = qtModuleOf(include.target)) {
                if (!mayUseQtModule(from, *module)) {
                    found.push_back(path + ": <" + include.target + "> (" + layerName(from) +
                                    " → " + *module + ")");
                }
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(LayerRules, EachPathFallsIntoItsLayer) {
    struct Case {
        const char* path;
        Layer layer;
    } cases[] = {
        {"base/async/clock.h", Layer::base},
        {"core/model/vpn.h", Layer::model},
        {"core/model/v2ray/dns.h", Layer::model},
        {"core/utils/validator.h", Layer::core},
        {"feature/settings/settings_notifier.h", Layer::core},
        {"shared_channel/vpn_channel.h", Layer::core},
        {"l10n/app_localizations.h", Layer::l10n},
        {"l10n/view/interface_language.h", Layer::gui},
        {"core/view/router/router.h", Layer::gui},
        {"feature/settings/ui/settings_screen.h", Layer::gui},
        {"feature/app/app.h", Layer::gui},
        {"platform/core_host/core_host.h", Layer::platform},
        {"startup.h", Layer::app},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layerOf(c.path), c.layer) << c.path;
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
        {"platform/linux/linux_dns_resolver.h", "core/utils/dns_resolver.h", true},
        {"platform/linux/linux_dns_resolver.h", "core/view/router/router.h", false},
        {"feature/app/app.h", "platform/platform_factory.h", true},
        {"feature/app/app.h", "startup.h", false},
        {"startup.cpp", "feature/app/app.h", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mayInclude(layerOf(c.from), layerOf(c.to)), c.allowed) << c.from << " → " << c.to;
    }
    EXPECT_FALSE(mayUseQtModule(layerOf("core/app/config.cpp"), "QtWidgets"));
    EXPECT_FALSE(mayUseQtModule(layerOf("core/app/config.cpp"), "QtGui"));
    EXPECT_TRUE(mayUseQtModule(layerOf("platform/linux/x.cpp"), "QtGui"));
    EXPECT_FALSE(mayUseQtModule(layerOf("platform/linux/x.cpp"), "QtWidgets"));
    EXPECT_FALSE(mayUseQtModule(layerOf("base/async/clock.h"), "QtNetwork"));
    EXPECT_EQ(qtModuleOf("QWidget"), "QtWidgets");
    EXPECT_EQ(qtModuleOf("QDesktopServices"), "QtGui");
    EXPECT_EQ(qtModuleOf("qcoro/qcorotask.h"), std::nullopt);
}

TEST(LayerRules, NoSourceCrossesALayerRule) {
    const std::vector<std::string> found = crossings(SKARNELIO_SOURCE_DIR);
    std::string list;
    for (const std::string& crossing : found) {
        list += crossing + "\n";
    }
    EXPECT_TRUE(found.empty()) << list;
}

}  // namespace
