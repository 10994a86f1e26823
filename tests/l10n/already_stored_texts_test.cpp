// The texts that say something is stored already, against those that say something was added,
// updated or saved, in every language: a duplicate must never read as a success.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "l10n/app_language.h"
#include "l10n/app_localizations.h"

namespace {

using Text = QString (AppLocalizations::*)() const;

struct KeyedText {
    const char* key;
    Text text;
};

// A server, link, address or account refused, or a link of a list not added, because it is
// stored already.
const std::vector<KeyedText> alreadyStoredTexts = {
    {"yourVPNIsAlreadyAdded", &AppLocalizations::yourVPNIsAlreadyAdded},
    {"linkAlreadyAdded", &AppLocalizations::linkAlreadyAdded},
    {"ipOrUrlExists", &AppLocalizations::ipOrUrlExists},
    {"urlExists", &AppLocalizations::urlExists},
    {"warpAccountExists", &AppLocalizations::warpAccountExists},
};

// What a save, an import or an update that succeeded says.
const std::vector<KeyedText> successTexts = {
    {"yourVpnAddedSuccessfully", &AppLocalizations::yourVpnAddedSuccessfully},
    {"linksAdded", &AppLocalizations::linksAdded},
    {"yourVpnUpdatedSuccessfully", &AppLocalizations::yourVpnUpdatedSuccessfully},
    {"subscriptionUpdated", &AppLocalizations::subscriptionUpdated},
    {"yourChangesSavedSuccessfully", &AppLocalizations::yourChangesSavedSuccessfully},
};

struct AlreadyWord {
    QString word;
    // Whether the language puts spaces between its words, so that the word must stand alone
    // ("ya" is no part of "ayuda").
    bool spaced = true;
};

// The word of each language for "already", as its texts write it. Chinese needs 已经: the bare
// 已 also marks every finished success (已成功添加, 已添加的链接).
const std::map<std::string, AlreadyWord> alreadyWords = {
    {"ar", {QStringLiteral("بالفعل")}},   {"bn", {QStringLiteral("আগেই")}},
    {"de", {QStringLiteral("bereits")}},  {"en", {QStringLiteral("already")}},
    {"es", {QStringLiteral("ya")}},       {"fa", {QStringLiteral("قبلاً")}},
    {"fr", {QStringLiteral("déjà")}},     {"hi", {QStringLiteral("पहले से")}},
    {"it", {QStringLiteral("già")}},      {"ja", {QStringLiteral("すでに"), false}},
    {"pa", {QStringLiteral("ਪਹਿਲਾਂ ਹੀ")}}, {"pt", {QStringLiteral("já")}},
    {"ru", {QStringLiteral("уже")}},      {"tr", {QStringLiteral("zaten")}},
    {"ur", {QStringLiteral("پہلے ہی")}},  {"zh", {QStringLiteral("已经"), false}},
};

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

bool holdsWord(const QString& text, const AlreadyWord& already) {
    for (qsizetype at = text.indexOf(already.word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(already.word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + already.word.size();
        if (!already.spaced || ((at == 0 || !isWordCharacter(text[at - 1])) &&
                                (end == text.size() || !isWordCharacter(text[end])))) {
            return true;
        }
    }
    return false;
}

// The text without the marks and spaces around it ("¡", "!", "！", ":", "。").
QString core(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !isWordCharacter(text[begin])) {
        ++begin;
    }
    while (end > begin && !isWordCharacter(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// Why the text does not say "stored already" apart from every success text, or nothing.
std::string alreadyProblem(const QString& text, const AlreadyWord& already,
                           const std::vector<QString>& successes) {
    if (!holdsWord(text, already)) {
        return "does not say " + already.word.toStdString();
    }
    for (const QString& success : successes) {
        if (success.contains(core(text))) {
            return "reads as the success text \"" + success.toStdString() + "\"";
        }
    }
    return {};
}

}  // namespace

TEST(AlreadyStoredTexts, SayAlreadyAndDifferFromTheSuccessTextsInEveryLanguage) {
    const std::vector<std::string> codes = AppLanguage::supportedCodes();
    EXPECT_EQ(codes.size(), 16u);
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(alreadyWords.count(code)) << "no word for \"already\"";
        const AlreadyWord& already = alreadyWords.at(code);
        const auto texts = lookupAppLocalizations(code);
        std::vector<QString> successes;
        for (const auto& [key, text] : successTexts) {
            successes.push_back((texts.get()->*text)());
            // Else the word would tell nothing apart.
            EXPECT_FALSE(holdsWord(successes.back(), already)) << key << " says already";
        }
        for (const auto& [key, text] : alreadyStoredTexts) {
            EXPECT_EQ(alreadyProblem((texts.get()->*text)(), already, successes), "") << key;
        }
    }
}

// The Chinese texts that told a duplicate it was added, and a re-pasted list
// "已添加的链接： 0 / 未添加的链接： 3 (3 已添加)", fail the check.
TEST(AlreadyStoredTexts, TheCheckRefusesTextsThatReadAsAdded) {
    const AlreadyWord& chinese = alreadyWords.at("zh");
    const std::vector<QString> successes = {QStringLiteral("您的 VPN 已成功添加"),
                                            QStringLiteral("已添加的链接：")};
    EXPECT_NE(alreadyProblem(QStringLiteral("您的 VPN 已添加"), chinese, successes), "");
    EXPECT_NE(alreadyProblem(QStringLiteral("已添加"), chinese, successes), "");
    EXPECT_EQ(alreadyProblem(QStringLiteral("已经添加过"), chinese, successes), "");
    // A word inside another is not the word.
    EXPECT_FALSE(holdsWord(QStringLiteral("Se necesita ayuda"), alreadyWords.at("es")));
    EXPECT_TRUE(holdsWord(QStringLiteral("¡Esta URL ya se ha añadido!"), alreadyWords.at("es")));
}
