// No braced initialiser in a statement that awaits: GCC 12 destroys an aggregate made there twice
// (tests/base/async/coroutine_temporaries_test.cpp shows it). The check cannot tell an aggregate
// from a class with constructors, so it refuses every braced temporary there; name the value in a
// statement of its own, or write `T(…)`.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "layers/source_text.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// The statement so far, as the check reads it: where it began, whether it awaits, and the lines of
// its braced initialisers.
struct Statement {
    std::size_t begin = 0;
    int parens = 0;
    bool awaits = false;
    std::vector<int> braceLines;
};

// Whether the `{` at `at` opens a block (a body, a compound statement, a class or namespace)
// rather than a braced initialiser.
bool opensBlock(const std::string& code, std::size_t at, const Statement& statement) {
    std::size_t p = at;
    while (p > statement.begin && std::isspace(static_cast<unsigned char>(code[p - 1]))) {
        --p;
    }
    if (p == statement.begin) {
        return true;
    }
    const char before = code[p - 1];
    if (before == ')' || before == ']' || before == ';' || before == '{' || before == '}' ||
        before == ':') {
        return true;
    }
    const std::string head = code.substr(statement.begin, at - statement.begin);
    static const std::regex declaration(
        R"(^\s*(template\s*<[^{]*>\s*)?(inline\s+)?(namespace|class|struct|union|enum|extern)\b)");
    if (std::regex_search(head, declaration)) {
        return true;
    }
    // What follows the last `)` of a function or lambda before its body: specifiers and a
    // trailing return type.
    const std::size_t close = head.find_last_of(")]");
    if (close != std::string::npos) {
        static const std::regex tail(
            R"(^\s*((mutable|constexpr|noexcept|const|override|final)\s*)*(->\s*[\w:<>,\s*&]+)?\s*$)");
        if (std::regex_match(head.substr(close + 1), tail)) {
            return true;
        }
    }
    if (isWordChar(before)) {
        std::size_t w = p;
        while (w > statement.begin && isWordChar(code[w - 1])) {
            --w;
        }
        const std::string word = code.substr(w, p - w);
        return word == "else" || word == "do" || word == "try";
    }
    return false;
}

// The lines of the braced initialisers in statements that contain `co_await`.
std::vector<int> bracesInAwaitingStatements(const std::string& text) {
    const std::string code = codeOnly(text);
    std::vector<int> found;
    struct Open {
        bool block;
        Statement outer;
    };
    std::vector<Open> opens;
    Statement statement;
    int line = 1;
    const auto finish = [&](std::size_t next) {
        if (statement.awaits) {
            found.insert(found.end(), statement.braceLines.begin(), statement.braceLines.end());
        }
        statement = Statement{next};
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '\n') {
            ++line;
        } else if (code.compare(i, 8, "co_await") == 0 && (i == 0 || !isWordChar(code[i - 1])) &&
                   (i + 8 == code.size() || !isWordChar(code[i + 8]))) {
            statement.awaits = true;
        } else if (c == '(') {
            ++statement.parens;
        } else if (c == ')') {
            --statement.parens;
        } else if (c == '{') {
            if (opensBlock(code, i, statement)) {
                opens.push_back({true, statement});
                statement = Statement{i + 1};
            } else {
                statement.braceLines.push_back(line);
                opens.push_back({false, {}});
            }
        } else if (c == '}' && !opens.empty()) {
            const Open open = opens.back();
            opens.pop_back();
            if (open.block) {
                finish(i + 1);
                // A lambda's body ends inside the statement that holds it.
                statement = open.outer;
                const bool lambdaInside = statement.parens > 0;
                if (!lambdaInside) {
                    finish(i + 1);
                }
            }
        } else if (c == ';' && statement.parens == 0 && (opens.empty() || opens.back().block)) {
            finish(i + 1);
        }
    }
    return found;
}

}  // namespace

TEST(AwaitingStatements, BracedInitialisersAreFoundOnlyWhereAStatementAwaits) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<int> lines;
    } cases[] = {
        {"an aggregate awaiter", "void f() {\n  co_await Awaiter{this, at};\n}\n", {2}},
        {"designated options",
         "Task<> f() {\n  const auto r =\n      co_await get(url, Options{.timeout = 5});\n}\n",
         {3}},
        {"an aggregate before the await", "Task<> f() { n = g(P{}) + co_await h(); }\n", {1}},
        {"a list argument", "Task<> f() { co_await take({1, 2}); }\n", {1}},
        {"an await in an if",
         "Task<> f() {\n  if (!co_await g(Q{})) {\n    return;\n  }\n}\n",
         {2}},
        {"a named value, then the await",
         "Task<> f() {\n  const Options o{.timeout = 5};\n  Awaiter a{this};\n  co_await g(o);\n"
         "  co_await a;\n}\n",
         {}},
        {"bodies, blocks and declarations",
         "namespace n {\nstruct S final : Base {\n  int m{0};\n};\nTask<bool> S::f() const {\n"
         "  if (x) {\n    co_await g();\n  } else {\n    co_await h();\n  }\n"
         "  auto l = [this]() mutable -> Task<std::vector<int>> { co_return co_await g(); };\n"
         "  co_await spawn([] { co_await g(); });\n  co_return true;\n}\n}\n",
         {}},
        {"a lambda's body inside an awaiting call",
         "Task<> f() {\n  co_await run([] { return P{}; }, 1);\n}\n",
         {}},
        {"comments and texts", "Task<> f() {\n  co_await g(\"{\" /* X{} */);  // Y{}\n}\n", {}},
        {"braces with no await",
         "void f() {\n  auto v = std::vector<int>{1, 2};\n  g({v});\n}\n",
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bracesInAwaitingStatements(c.text), c.lines) << c.what;
    }
}

TEST(AwaitingStatements, NoSourceMakesABracedTemporaryInAnAwaitingStatement) {
    // The one file that makes them on purpose, to show what they do.
    const fs::path demonstration =
        fs::path(SKARNELIO_TESTS_DIR) / "base/async/coroutine_temporaries_test.cpp";
    std::vector<std::string> found;
    for (const char* root : {SKARNELIO_SOURCE_DIR, SKARNELIO_TESTS_DIR}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") ||
                fs::equivalent(entry.path(), demonstration)) {
                continue;
            }
            for (const int line : bracesInAwaitingStatements(fileBytes(entry.path()))) {
                found.push_back(entry.path().string() + ":" + std::to_string(line));
            }
        }
    }
    std::string list;
    for (const std::string& place : found) {
        list += place + "\n";
    }
    EXPECT_TRUE(found.empty()) << list;
}
