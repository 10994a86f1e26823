// The sources of one unity batch are one translation unit. Two helpers of internal linkage with
// one name there are a compile error when their parameters match, and overloads of each other when
// they do not: a call in one source may then reach the other source's helper without a word. So no
// two sources of a batch define one name of internal linkage in one namespace; a helper is named
// after its file or what it makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "layers/source_text.h"
#include "support/file_bytes.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// The index just past the `}` that closes the `{` at `open`.
std::size_t pastBlock(const std::string& code, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        if (code[i] == '{') {
            ++depth;
        } else if (code[i] == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return code.size();
}

// The function a declaration that a body follows defines, when it is a free function: the name
// before its first parenthesis; "" for a member, an operator, a lambda, a macro or a type.
std::string definedFunction(const std::string& declaration) {
    static const std::regex type(R"(^\s*(template\s*<[^{]*>\s*)?(class|struct|union|enum)\b)");
    const std::size_t paren = declaration.find('(');
    if (paren == std::string::npos || std::regex_search(declaration, type)) {
        return {};
    }
    std::size_t end = paren;
    while (end > 0 && std::isspace(static_cast<unsigned char>(declaration[end - 1]))) {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && isWordChar(declaration[begin - 1])) {
        --begin;
    }
    const std::string name = declaration.substr(begin, end - begin);
    const bool member = begin >= 2 && declaration.compare(begin - 2, 2, "::") == 0;
    const bool macro = std::all_of(name.begin(), name.end(), [](char c) {
        return !std::islower(static_cast<unsigned char>(c));
    });
    return member || macro || name == "operator" ? std::string() : name;
}

// "Namespace::name" of every function of internal linkage the source defines (in an unnamed
// namespace, or `static` at namespace level); the unnamed namespaces leave no trace in the
// path, since all of one translation unit are one.
std::set<std::string> internalFunctions(const std::string& text) {
    static const std::regex namespaceHead(R"(^\s*(inline\s+)?namespace\s*([\w:]*)\s*$)");
    static const std::regex staticHead(R"(^\s*static\b)");
    const std::string code = codeOnly(text);
    std::set<std::string> found;
    std::vector<std::string> namespaces;
    std::string declaration;
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == ';') {
            declaration.clear();
            ++i;
        } else if (c == '}') {
            if (!namespaces.empty()) {
                namespaces.pop_back();
            }
            declaration.clear();
            ++i;
        } else if (c == '{' && std::count(declaration.begin(), declaration.end(), '(') >
                                   std::count(declaration.begin(), declaration.end(), ')')) {
            // A braced argument of a call that initialises a variable.
            i = pastBlock(code, i);
        } else if (c == '{') {
            std::smatch head;
            if (std::regex_match(declaration, head, namespaceHead)) {
                namespaces.push_back(head[2]);
                declaration.clear();
                ++i;
                continue;
            }
            const bool unnamed =
                std::find(namespaces.begin(), namespaces.end(), std::string()) != namespaces.end();
            const std::string name = definedFunction(declaration);
            if (!name.empty() && (unnamed || std::regex_search(declaration, staticHead))) {
                std::string path;
                for (const auto& space : namespaces) {
                    path += space.empty() ? "" : space + "::";
                }
                found.insert(path + name);
            }
            i = pastBlock(code, i);
            declaration.clear();
        } else {
            declaration += c;
            ++i;
        }
    }
    return found;
}

// Each batch of the build tree: the sources it includes, in order.
std::map<fs::path, std::vector<fs::path>> unityBatches() {
    static const std::regex batchName(R"(unity_\d+_cxx\.cxx)");
    static const std::regex include(R"re(#include\s+"([^"]+)")re");
    std::map<fs::path, std::vector<fs::path>> batches;
    const fs::path build = testBuildPath(u"").toStdString();
    for (const auto& entry : fs::recursive_directory_iterator(build)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || entry.path().parent_path().filename() != "Unity" ||
            !std::regex_match(name, batchName)) {
            continue;
        }
        const std::string text = fileBytes(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), include);
             it != std::sregex_iterator(); ++it) {
            batches[entry.path()].push_back((*it)[1].str());
        }
    }
    return batches;
}

TEST(UnityBatches, TheCheckFindsHelpersOfOneNameAndOnlyThose) {
    const auto names = internalFunctions(R"(
namespace Outer {
namespace {
const Logger& log() { return Logger::get("a"); }
template <typename Row>
std::vector<std::string> idsOf(const std::vector<Row>& rows) { return {}; }
struct Helper { int made() const { return 1; } };
const auto lambda = [](int x) { return x; };
const Table table = makeTable({1, 2});
}  // namespace
void Outer::Public::member() {}
int exported(int x) { return x; }
}  // namespace Outer
static QString quoted(const QString& s) { return s; }
bool operator==(const A&, const A&) { return true; }
TEST(Suite, Case) {}
)");
    EXPECT_EQ(names, (std::set<std::string>{"Outer::log", "Outer::idsOf", "quoted"}));
}

TEST(UnityBatches, NoTwoSourcesOfABatchDefineOneFunctionOfInternalLinkage) {
    const auto batches = unityBatches();
    if (batches.empty()) {
        GTEST_SKIP() << "this build compiles source by source";
    }
    for (const auto& [batch, sources] : batches) {
        std::map<std::string, std::vector<std::string>> definedBy;
        for (const auto& source : sources) {
            for (const auto& name : internalFunctions(fileBytes(source))) {
                definedBy[name].push_back(source.filename().string());
            }
        }
        for (const auto& [name, files] : definedBy) {
            EXPECT_EQ(files.size(), 1u) << name << " in " << files.front() << " and "
                                        << files.back() << " (" << batch << ")";
        }
    }
}

}  // namespace
