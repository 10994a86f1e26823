/*
 * Checks the generated text tables against the JSON catalogues, then against shared rules and
 * exact wordings. Tests that cover whole tables walk the lists from `appLocalizationsAccessors()`
 * and `appLocalizationsMethods()` and call each member pointer on a table from
 * `lookupAppLocalizations`. The first test ties member keys to en.json and table codes to the
 * files in the catalogue directory; the later ones look at rules common to the tables, English
 * wording, the placing of values and refused lookups. `SKARNELIO_L10N_CATALOG_DIR` must be a
 * string literal, because it is joined to a file name at compile time.
 */
#include "l10n/app_localizations.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <QRegularExpression>

#include "base/errors/errors.h"
#include "catalog.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations_members.h"

namespace {

// Lets a test pass over a language that has no table, since `lookupAppLocalizations` throws for
// such a code instead of falling back to English.
bool isCompiled(const std::string& code) {
    const auto codes = AppLanguage::supportedCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The words of a key: runs of a capital and lower-case letters, of lower-case letters, or of
// capitals not followed by a lower-case letter.
QStringList words(const QString& key) {
    // The look-ahead makes a run of capitals give back its last letter when a lower-case one
    // follows. In "yourVPNIsAlreadyAdded" the run "VPNI" is followed by "s", so it shrinks to
    // "VPN" and "Is" becomes the next word. The expression is static so that it is built once, not
    // per key.
    static const QRegularExpression word(QStringLiteral("[A-Z][a-z]+|[a-z]+|[A-Z]+(?![a-z])"));
    QStringList found;
    for (const auto& match : word.globalMatch(key)) {
        found << match.captured();
    }
    return found;
}

// Needs a non-empty word, which `words` guarantees because each alternative of its pattern matches
// at least one letter. Letters after the first stay as they are, so "IP" remains "IP". The
// parameter is a copy, so the caller's word is not changed.
QString capitalised(QString word) {
    word[0] = word[0].toUpper();
    return word;
}

}  // namespace

TEST(AppLocalizations, EveryCatalogueIsCompiledWithEveryText) {
    // Every English text is a member: a method where it holds {arg}, an accessor elsewhere.
    const auto english = readCatalog(SKARNELIO_L10N_CATALOG_DIR "/en.json");
    // The sets hold views of the keys, not copies, so `english` must stay alive until the
    // comparisons below are done.
    std::set<std::string_view> englishAccessors;
    std::set<std::string_view> englishMethods;
    for (const auto& [key, text] : english.entries) {
        (text.find("{arg}") == std::string::npos ? englishAccessors : englishMethods).insert(key);
    }
    std::set<std::string_view> accessors;
    for (const auto& member : appLocalizationsAccessors()) {
        accessors.insert(member.key);
    }
    std::set<std::string_view> methods;
    for (const auto& member : appLocalizationsMethods()) {
        methods.insert(member.key);
    }
    // Equality catches both directions: a catalogue key without a member and a member without a
    // catalogue key. A key listed on the wrong side, say an accessor whose English text holds
    // {arg}, breaks both comparisons.
    EXPECT_EQ(accessors, englishAccessors);
    EXPECT_EQ(methods, englishMethods);
    // These two lines keep the comparisons from passing on empty sets: one known method must be
    // present, and at least one accessor.
    EXPECT_TRUE(methods.count("lastChecked"));
    EXPECT_FALSE(accessors.empty());

    std::set<std::string> catalogues;
    // The file name without its extension is the language code, so "de.json" counts as "de".
    // Entries with another extension are passed over.
    for (const auto& file : std::filesystem::directory_iterator(SKARNELIO_L10N_CATALOG_DIR)) {
        if (file.path().extension() == ".json") {
            catalogues.insert(file.path().stem().string());
        }
    }
    const auto codes = AppLanguage::supportedCodes();
    // Adding a JSON file without building its table fails here, and so does a table whose file has
    // been removed. Both sides become sets, so the order of the directory listing does not matter.
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()), catalogues);

    // The angle brackets make the value unlikely to occur in a text by itself, so a match shows
    // that the method put it there.
    const QString value = QStringLiteral("⟨42⟩");
    for (const auto& code : codes) {
        const auto catalog =
            readCatalog(std::filesystem::path(SKARNELIO_L10N_CATALOG_DIR) / (code + ".json"));
        const auto table = lookupAppLocalizations(code);
        // A text not translated yet shows in English.
        const auto textOf = [&](std::string_view key) {
            // `find` gives a null pointer for a key the catalogue lacks. The English lookup is
            // dereferenced without a check, so a member key must exist in en.json.
            const std::string* text = catalog.find(key);
            return QString::fromStdString(text ? *text : *english.find(key));
        };
        for (const auto& [key, get] : appLocalizationsAccessors()) {
            // The member pointer works on the table object, so the handle is dereferenced first.
            // The parentheses are needed because a call binds tighter than `.*`.
            EXPECT_EQ(((*table).*get)(), textOf(key)) << code << " " << key;
        }
        for (const auto& [key, apply] : appLocalizationsMethods()) {
            // The expected text is built by replacing {arg} in the catalogue text, so the method
            // must return the rest of that text unchanged, spaces and line breaks included.
            EXPECT_EQ(((*table).*apply)(value), textOf(key).replace(QStringLiteral("{arg}"), value))
                << code << " " << key;
        }
    }
}

// These checks read the tables alone, without the catalogue files, and cover texts that must agree
// with each other or keep one value across languages.
TEST(AppLocalizations, InvariantsHoldInEveryTable) {
    const auto english = lookupAppLocalizations("en");
    const QString value = QStringLiteral("⟨42⟩");
    for (const auto& code : AppLanguage::supportedCodes()) {
        const auto t = lookupAppLocalizations(code);
        for (const auto& [key, get] : appLocalizationsAccessors()) {
            // Trimming first means that a text made of spaces or line breaks counts as empty.
            EXPECT_FALSE(((*t).*get)().trimmed().isEmpty()) << code << " " << key;
        }
        for (const auto& [key, apply] : appLocalizationsMethods()) {
            // A count of 1 rejects both a method that drops its value and one that repeats it.
            EXPECT_EQ(((*t).*apply)(value).count(value), 1) << code << " " << key;
            // With an empty value the words around it must remain, so a translation consisting of
            // {arg} alone fails here.
            EXPECT_FALSE(((*t).*apply)(QString()).trimmed().isEmpty()) << code << " " << key;
        }
        EXPECT_EQ(t->password(), t->passwordLabel()) << code;
        EXPECT_EQ(t->muxXudpConnectionsHint(), t->muxTcpConnectionsHint()) << code;
        // Two line breaks leave an empty line after the first part, so whatever is appended starts
        // a new paragraph.
        EXPECT_TRUE(t->shareMessagePart1().endsWith(QStringLiteral("\n\n"))) << code;
        // The product name, addresses and port numbers from here on are compared with literals, so
        // a translation that localises the digits or the name fails.
        EXPECT_EQ(t->appName(), QStringLiteral("skarnelio")) << code;
        EXPECT_EQ(t->serverIpHint(), QStringLiteral("127.0.0.1")) << code;
        EXPECT_EQ(t->serverPortHint(), QStringLiteral("10810")) << code;
        EXPECT_EQ(t->socksProxyPortHint(), QStringLiteral("10811")) << code;
        EXPECT_EQ(t->remoteDnsPortHint(), QStringLiteral("53")) << code;
        EXPECT_EQ(t->udpGateWayHint(), QStringLiteral("127.0.0.1:7300")) << code;
        EXPECT_EQ(t->aboutDescription3().count(QStringLiteral("skarnelio")), 2) << code;
    }
}

// Rebuilds each expected text from its key: `words` splits the key, the list it stands in selects
// the letter case, and a space joins the words. A key belongs here when its English text follows
// from its name; texts that differ are compared in full in the next test.
TEST(AppLocalizations, EnglishTextsOfKeyNames) {
    // Title case: every word capitalised, the rest kept.
    const char* titleKeys[] = {"cancel",
                               "connection",
                               "noItemFound",
                               "remark",
                               "save",
                               "yes",
                               "connect",
                               "disconnect",
                               "exit",
                               "confirmDeletion",
                               "searchCountryName",
                               "showAll",
                               "about",
                               "connected",
                               "download",
                               "downloadSpeedTest",
                               "privacyPolicy",
                               "settings",
                               "stop",
                               "subscriptionGroups",
                               "tutorial",
                               "upload",
                               "yourIP",
                               "refresh",
                               "manual",
                               "url",
                               "address",
                               "allowInsecure",
                               "alpn",
                               "alterId",
                               "encryption",
                               "fingerprint",
                               "flow",
                               "headType",
                               "id",
                               "localAddress",
                               "mtu",
                               "network",
                               "password",
                               "port",
                               "presharedKey",
                               "publicKey",
                               "reserved",
                               "secretKey",
                               "security",
                               "shortId",
                               "transport",
                               "username",
                               "editForm",
                               "subscriptionGroup",
                               "update",
                               "advanced",
                               "appConfiguration",
                               "blockAdvertisements",
                               "domainStrategy",
                               "enableMux",
                               "general",
                               "globalProxy",
                               "httpDownloadTimeout",
                               "httpGetTimeout",
                               "httpSiteCheckerTimeout",
                               "language",
                               "mode",
                               "proxy",
                               "retry",
                               "routing",
                               "socketTimeout",
                               "addCountry",
                               "addSiteDomain",
                               "all",
                               "block",
                               "bypass",
                               "site",
                               "type",
                               "login",
                               "logout",
                               "profile",
                               "signUp",
                               "effectiveDate",
                               "personalData",
                               "usageData"};
    // Sentence case: the first word capitalised, later words lower-case but for runs of capitals.
    const char* sentenceKeys[] = {"connectingToTheFastestVPN",
                                  "yourVPNIsAlreadyAdded",
                                  "requestHost",
                                  "pleaseEnterRemark",
                                  "enableFakeDNS",
                                  "enableLocalDNS",
                                  "globalDirect",
                                  "predefinedRules",
                                  "saveChanges",
                                  "selectCountry",
                                  "welcomeBack",
                                  "downloadFromDirectLink",
                                  "downloadFromStore"};
    // 81 title keys and 13 sentence keys make 94. Adding or removing a key means changing this
    // number, so an entry cannot drop out unnoticed.
    EXPECT_EQ(std::size(titleKeys) + std::size(sentenceKeys), 94u);

    const auto english = lookupAppLocalizations("en");
    // Searches the accessor list in sequence, which allows tests to name a member by a string.
    const auto textOf = [&](std::string_view key) {
        for (const auto& [k, get] : appLocalizationsAccessors()) {
            if (k == key) {
                return ((*english).*get)();
            }
        }
        // `ADD_FAILURE` does not leave the lambda, so an empty string is returned. The loop then
        // goes on with the remaining keys.
        ADD_FAILURE() << "no accessor " << key;
        return QString();
    };
    for (const char* key : titleKeys) {
        QStringList out;
        // "httpGetTimeout" splits into "http", "Get" and "Timeout" and gives "Http Get Timeout".
        // "yourIP" gives "Your IP", because capitals are never lowered here.
        for (const auto& word : words(QString::fromLatin1(key))) {
            out << capitalised(word);
        }
        EXPECT_EQ(textOf(key), out.join(u' ')) << key;
    }
    for (const char* key : sentenceKeys) {
        // `takeFirst` removes the first word from `ws`, so the loop below sees the later words
        // alone. It requires a non-empty list, hence a key with at least one letter.
        auto ws = words(QString::fromLatin1(key));
        QStringList out{capitalised(ws.takeFirst())};
        for (const auto& word : ws) {
            // A word equal to its own upper-case form is a run of capitals and stays. For
            // "enableLocalDNS" the later words are "Local" and "DNS", which gives "Enable local
            // DNS".
            out << (word == word.toUpper() ? word : word.toLower());
        }
        EXPECT_EQ(textOf(key), out.join(u' ')) << key;
    }
    // The two literals check the splitting itself, because an error in `words` would otherwise
    // reach the expected texts unseen: one has capitals in the middle, the other a short last
    // word.
    EXPECT_EQ(textOf("yourVPNIsAlreadyAdded"), QStringLiteral("Your VPN is already added"));
    EXPECT_EQ(textOf("shortId"), QStringLiteral("Short Id"));
}

// Compares the listed texts character by character, including repeated spaces, line breaks at the
// end, typographic apostrophes and emoji with their variation selector. Rewording one of them in
// en.json means changing its row here too.
TEST(AppLocalizations, EnglishTextsKeepTheirExactForm) {
    const auto en = lookupAppLocalizations("en");
    // The getters run while the array is being filled, so `actual` already holds the text when the
    // loop compares it.
    struct Case {
        QString actual;
        QString expected;
    } cases[] = {
        {en->vpnAddressUrlError(),
         QStringLiteral("Your url should contain  vmess://, trojan://, ss://, vless://, "
                        "skarnelio:// or https//:")},
        {en->vpnAddressUrlHint(),
         QStringLiteral("Enter your url or urls or base64 e.g. vmess://, trojan://, ss://, "
                        "vless://, skarnelio:// or https//:")},
        {en->vpnAddressUrl(), QStringLiteral("Vpn Url")},
        {en->url(), QStringLiteral("Url")},
        {en->path(), QStringLiteral("path")},
        {en->password(), QStringLiteral("Password")},
        {en->passwordLabel(), QStringLiteral("Password")},
        {en->muxTcpConnectionsHint(), QStringLiteral("-1 to 1024")},
        {en->muxXudpConnectionsHint(), QStringLiteral("-1 to 1024")},
        {en->cancel(), QStringLiteral("Cancel")},
        {en->madeWithLoveInEarth(), QStringLiteral("Made with \u2764\ufe0f in \U0001f30e")},
        {en->confirmEmailMessage(),
         QStringLiteral("Please check your email and click the confirmation link to complete "
                        "your registration.\nIf you don\u2019t see the email, please check your "
                        "spam or junk folder.")},
        {en->adminPrivilegeWindowsHint(),
         QStringLiteral("Run the app as administrator: Right-click on the app icon and select "
                        "'Run as administrator' from the options.\n")},
        {en->tutorialFirstStepSentence1(),
         QStringLiteral("Want to find fast VPNs every time\n you open the app? \nI can show you "
                        "how! Follow me...")},
        {en->noValidUrlsFound(), QStringLiteral("Your input doesn't contains any valid URLs")},
        {en->route(), QStringLiteral("Region")},
        {en->date(), QStringLiteral("May 6, 2023")},
        {en->vpnNotificationContentTitle(), QStringLiteral("skarnelio VPN activated")},
        {en->shareMessagePart1(),
         QStringLiteral("\U0001f512 Unlock fast & free VPN access with skarnelio! Secure, "
                        "cross-platform, and easy to use.\n\nTo connect to free & fast VPNs, "
                        "please install skarnelio, then copy and paste this message into the "
                        "app:\n\n")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
    // For these two long messages only the end or the start is fixed; the rest may be reworded
    // without touching this test.
    EXPECT_TRUE(en->adminPrivilegeMessage().endsWith(QStringLiteral("Mode.\n")));
    EXPECT_TRUE(
        en->shareMessagePart2().startsWith(QStringLiteral("\n\n\U0001f4f2 Download now:\n\n")));
}

// Checks where the value lands in the sentence, first with whole texts for English and Turkish,
// then with the punctuation and word order that other languages need.
TEST(AppLocalizations, MethodsPlaceTheirValue) {
    struct Case {
        std::string code;
        std::string_view key;
        QString value;
        QString expected;
    } cases[] = {
        {"en", "findFastestVPNProgress", QStringLiteral("42"),
         QStringLiteral("Looking for the fastest VPN... 42%")},
        {"en", "findingFastestVPNsProgress", QStringLiteral("42"), QStringLiteral("Progress 42%")},
        {"en", "lastChecked", QString(), QStringLiteral("Last Checked: ")},
        {"en", "lastChecked", QStringLiteral("10:42"), QStringLiteral("Last Checked: 10:42")},
        {"en", "lastDownloaded", QStringLiteral("2 days ago"),
         QStringLiteral("Last downloaded: 2 days ago")},
        {"en", "newVersionLabel", QStringLiteral("1.4.0"), QStringLiteral("New Version: 1.4.0")},
        {"en", "vpnNotificationContentText", QStringLiteral("Germany"),
         QStringLiteral("Connected to Germany")},
        {"tr", "findingFastestVPNsProgress", QStringLiteral("42"), QStringLiteral("İlerleme %42")},
        {"tr", "findFastestVPNProgress", QStringLiteral("42"),
         QStringLiteral("En hızlı VPN aranıyor... %42")},
    };
    for (const auto& c : cases) {
        if (!isCompiled(c.code)) {
            continue;  // its catalogue has not arrived yet
        }
        const auto table = lookupAppLocalizations(c.code);
        const auto& methods = appLocalizationsMethods();
        // `find_if` gives the end of the list when no method has the key, for instance after a
        // text has lost its {arg} and become an accessor.
        const auto method = std::find_if(methods.begin(), methods.end(),
                                         [&](const MethodMember& m) { return m.key == c.key; });
        // This has to be an `ASSERT`: it leaves the test before the next line would dereference
        // the end iterator. The remaining rows are then not run.
        ASSERT_NE(method, methods.end()) << c.key << " takes no value";
        // `->` binds tighter than `.*`, so `method->apply` is read first and then applied to the
        // table.
        EXPECT_EQ(((*table).*method->apply)(c.value), c.expected) << c.code << " " << c.key;
    }
    for (const std::string code : {"ar", "fa"}) {
        if (isCompiled(code)) {
            const auto progress =
                lookupAppLocalizations(code)->findingFastestVPNsProgress(QStringLiteral("42"));
            // U+066A is the Arabic percent sign. The second check ensures that the ASCII sign has
            // been replaced and not merely joined by it.
            EXPECT_TRUE(progress.contains(u'\u066a')) << code;
            EXPECT_FALSE(progress.contains(u'%')) << code;
        }
    }
    for (const std::string code : {"bn", "hi", "ja", "pa", "tr", "ur"}) {
        if (isCompiled(code)) {
            const auto text =
                lookupAppLocalizations(code)->vpnNotificationContentText(QStringLiteral("Japan"));
            // In these six languages the value comes first, so the text has to open with the
            // country.
            EXPECT_TRUE(text.startsWith(QStringLiteral("Japan"))) << code;
            // "Japan" has 5 characters, so a size above 5 proves that words follow the name.
            EXPECT_GT(text.size(), 5) << code;
        }
    }
    if (isCompiled("fr")) {
        const auto fr = lookupAppLocalizations("fr");
        // French sets a no-break space, U+00A0, before the colon and the percent sign, which keeps
        // the sign from wrapping onto a line of its own. An ordinary space would fail both checks.
        EXPECT_TRUE(fr->lastChecked(QString()).contains(QStringLiteral("\u00a0:"))) << "fr";
        EXPECT_TRUE(fr->findingFastestVPNsProgress(QStringLiteral("42"))
                        .endsWith(QStringLiteral("42\u00a0%")));
    }
}

TEST(AppLocalizations, LookupGivesANewTableForEveryLoadAndRefusesOtherLanguages) {
    const auto first = lookupAppLocalizations("en");
    const auto second = lookupAppLocalizations("en_GB");
    // Both tables are still held at this point, so different addresses mean different objects,
    // although "en" and "en_GB" select the same language.
    EXPECT_NE(first.get(), second.get());
    for (const auto& [key, get] : appLocalizationsAccessors()) {
        EXPECT_EQ(((*first).*get)(), ((*second).*get)()) << key;
    }
    // Unlike `AppLanguage::resolve`, the lookup does not turn these into English. "iw" is refused
    // because it stands for "he", which has no table.
    for (const char* locale : {"xx", "iw", ""}) {
        try {
            lookupAppLocalizations(locale);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test through the framework.
            ADD_FAILURE() << "loaded " << locale;
        } catch (const ArgumentError& error) {
            // `rfind` with position 0 can match at the very start alone, so a result of 0 means
            // that the message begins with this text. The message must quote the name as it was
            // passed, "iw" and not "he"; what follows the prefix is left open.
            EXPECT_EQ(
                std::string(error.what())
                    .rfind(std::string(
                               "AppLocalizations.delegate failed to load unsupported locale \"") +
                               locale + "\". ",
                           0),
                0u)
                << error.what();
        }
    }
}
