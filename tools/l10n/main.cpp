// skarnelio_l10n_tool: checks the text catalogues and writes from them the class of the texts
// (from en.json) and the compiled tables of every language.
//
//   skarnelio_l10n_tool check [--complete] <catalogue folder>
//   skarnelio_l10n_tool generate <output folder> <catalogue file>...
//
// Both print every problem of every catalogue, one a line, and fail when there is any. They list
// the texts each catalogue lacks (its table shows English there) without failing; `--complete`,
// the check before a release, fails on them too.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "catalog.h"
#include "catalog_rules.h"
#include "table_writer.h"

namespace fs = std::filesystem;

namespace {

const Catalog* englishOf(const std::vector<Catalog>& catalogs) {
    const auto english = std::find_if(catalogs.begin(), catalogs.end(),
                                      [](const Catalog& c) { return c.code == "en"; });
    return english == catalogs.end() ? nullptr : &*english;
}

// Reads and checks every file; English first, the others against it, ordered by code.
std::vector<Catalog> readChecked(std::vector<fs::path> files, bool& ok) {
    std::sort(files.begin(), files.end());
    std::vector<Catalog> catalogs;
    for (const auto& file : files) {
        try {
            catalogs.push_back(readCatalog(file));
        } catch (const CatalogError& error) {
            std::cerr << error.what() << '\n';
            ok = false;
        }
    }
    const Catalog* english = englishOf(catalogs);
    if (!english) {
        std::cerr
            << "en.json: missing or unreadable; every other catalogue is checked against it\n";
        ok = false;
        return catalogs;
    }
    for (const auto& catalog : catalogs) {
        for (const auto& problem : CatalogRules::check(catalog, *english)) {
            std::cerr << problem << '\n';
            ok = false;
        }
    }
    return catalogs;
}

// Lists the texts each catalogue lacks; the number of them.
std::size_t listMissing(const std::vector<Catalog>& catalogs) {
    const Catalog* english = englishOf(catalogs);
    if (!english) {
        return 0;
    }
    std::size_t total = 0;
    for (const auto& catalog : catalogs) {
        const auto missing = CatalogRules::missingKeys(catalog, *english);
        if (missing.empty()) {
            continue;
        }
        std::cout << catalog.code << ".json lacks " << missing.size()
                  << (missing.size() == 1 ? " text" : " texts") << ", shown in English:";
        for (const auto& key : missing) {
            std::cout << ' ' << key;
        }
        std::cout << '\n';
        total += missing.size();
    }
    return total;
}

// Leaves a file that already holds `content` untouched, so that a change to one catalogue rebuilds
// only what it changes (every user of the text interface includes the generated header).
void write(const fs::path& file, const std::string& content) {
    if (std::ifstream in(file, std::ios::binary); in) {
        const std::string old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (old == content) {
            return;
        }
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

int usage() {
    std::cerr << "usage: skarnelio_l10n_tool check [--complete] <catalogue folder>\n"
                 "       skarnelio_l10n_tool generate <output folder> <catalogue file>...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool complete = args.size() == 3 && args[0] == "check" && args[1] == "--complete";
    if ((args.size() == 2 && args[0] == "check") || complete) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(args.back())) {
            if (entry.path().extension() == ".json") {
                files.push_back(entry.path());
            }
        }
        bool ok = true;
        const auto catalogs = readChecked(files, ok);
        const std::size_t missing = listMissing(catalogs);
        if (complete && missing > 0) {
            std::cerr << missing << " texts are not translated yet\n";
            ok = false;
        }
        if (ok) {
            std::cout << catalogs.size() << " catalogues keep every rule\n";
        }
        return ok ? 0 : 1;
    }
    if (args.size() >= 3 && args[0] == "generate") {
        const fs::path out = args[1];
        bool ok = true;
        const auto catalogs = readChecked({args.begin() + 2, args.end()}, ok);
        if (!ok) {
            return 1;
        }
        listMissing(catalogs);
        const Catalog& english = *englishOf(catalogs);
        std::vector<std::string> codes;
        for (const auto& catalog : catalogs) {
            write(out / ("app_localizations_" + catalog.code + ".cpp"),
                  TableWriter::tableSource(catalog, english));
            codes.push_back(catalog.code);
            if (catalog.code == "en") {
                write(out / "app_localizations_interface.h", TableWriter::interfaceSource(catalog));
                write(out / "app_localizations_members.cpp", TableWriter::membersSource(catalog));
            }
        }
        write(out / "app_localizations_tables.cpp", TableWriter::registrySource(codes));
        return 0;
    }
    return usage();
}
