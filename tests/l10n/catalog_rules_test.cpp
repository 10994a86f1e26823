/*
 * Exercises `CatalogRules` and `parseCatalog`, largely by breaking one thing at a time.
 * `translation` builds an artificial catalogue that passes, a test alters its own copy, and
 * `joined` turns the reported problems into one string that is compared with "" or searched for a
 * fragment. `english()` is the shared reference, and tests that need a different one change a copy
 * of it. A new rule in `CatalogRules::check` must also be met by `translation`, or the tests that
 * expect no problems fail.
 */
#include "catalog_rules.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "catalog.h"

namespace {

// The file is read on the first call and kept for the whole run. The reference returned is const,
// so one test cannot change the texts another one sees.
const Catalog& english() {
    static const Catalog catalog = readCatalog(SKARNELIO_L10N_CATALOG_DIR "/en.json");
    return catalog;
}

// Returns a reference into `catalog`, so an assignment to the result changes the entry in place.
// Adding or erasing entries may invalidate it.
std::string& textOf(Catalog& catalog, std::string_view key) {
    for (auto& entry : catalog.entries) {
        if (entry.key == key) {
            return entry.text;
        }
    }
    // A missing key throws instead of adding an entry, so a key renamed in en.json makes the tests
    // fail and does not quietly create an unknown text.
    throw std::out_of_range(std::string(key));
}

// A catalogue for `code` that keeps every rule: each English text visibly changed (after its
// leading line breaks, so that links, names and line breaks stay), the fixed texts kept, and the
// methods written as the language's rules want them.
Catalog translation(const std::string& code) {
    // A marker in one of these texts would break the rule that they equal the English ones, so the
    // loop below leaves them alone.
    static const std::set<std::string_view> fixed{"appName",           "serverIpHint",
                                                  "serverPortHint",    "socksProxyPortHint",
                                                  "remoteDnsPortHint", "udpGateWayHint"};
    Catalog catalog{code, english().entries};
    for (auto& entry : catalog.entries) {
        if (!fixed.count(entry.key)) {
            // For "\n\nDownload" the first other character is at index 2, which gives
            // "\n\n◆Download" and keeps the leading line breaks. A text that is empty or holds
            // line breaks alone has no such position, and `insert` would throw.
            entry.text.insert(entry.text.find_first_not_of('\n'), "◆");
        }
    }
    const bool french = code == "fr";
    const std::string colon = french ? "\u00a0:" : ":";
    // `||` binds tighter than `?:`, so French, German and Russian get the no-break space and the
    // other languages the bare sign.
    const std::string percent = french || code == "de" || code == "ru" ? "\u00a0%" : "%";
    const bool argumentFirst =
        std::set<std::string>{"bn", "hi", "ja", "pa", "tr", "ur"}.count(code);
    // The assignments from here on must follow the loop. Done earlier, "{arg} ◆" would receive the
    // marker in front and no longer start with {arg}, as these six languages require.
    textOf(catalog, "vpnNotificationContentText") = argumentFirst ? "{arg} ◆" : "◆ {arg}";
    // The texts with a colon are written out in full because French needs U+00A0 before it, while
    // the English texts copied above carry an ordinary colon.
    textOf(catalog, "lastChecked") = "◆" + colon + " {arg}";
    textOf(catalog, "lastDownloaded") = "◆" + colon + " {arg}";
    textOf(catalog, "newVersionLabel") = "◆" + colon + " {arg}";
    textOf(catalog, "connectionLostOn") = "◆" + colon + " {arg}";
    textOf(catalog, "warpAccountRefused") = "◆" + colon + " ◆ {arg}.";
    textOf(catalog, "fieldIdNotUuid") = "◆" + colon + " ◆ {arg}.";
    textOf(catalog, "serverCarriesNothing") = "◆ {arg} ◆" + colon + " ◆.";
    // The two progress texts differ on purpose: German and Russian take the no-break space in the
    // second but a bare sign in this one. French takes it in both.
    textOf(catalog, "findFastestVPNProgress") = "◆... {arg}" + (french ? percent : "%");
    textOf(catalog, "findingFastestVPNsProgress") =
        "◆ {arg}" + (code == "ar" || code == "fa" ? "\u066a" : percent);
    // Turkish writes the sign before the number, so both progress texts set just above are
    // replaced.
    if (code == "tr") {
        textOf(catalog, "findFastestVPNProgress") = "En hızlı VPN aranıyor... %{arg}";
        textOf(catalog, "findingFastestVPNsProgress") = "İlerleme %{arg}";
    }
    return catalog;
}

// No problems give "", so a test can compare with the empty string and a failure prints the
// complete list, one problem per line.
std::string joined(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& problem : problems) {
        out += problem + "\n";
    }
    return out;
}

}  // namespace

// This is the baseline for the tests below: a fragment found after a change can be put down to
// that change, because the unchanged catalogue reports nothing.
TEST(CatalogRules, EnglishAndAWellFormedTranslationOfEveryLanguagePass) {
    EXPECT_FALSE(english().entries.empty());
    EXPECT_EQ(joined(CatalogRules::check(english(), english())), "");
    for (const auto code : CatalogRules::languageCodes()) {
        // English has been checked against itself above. `translation` would alter its texts, and
        // English is the reference for the others.
        if (code != "en") {
            const auto catalog = translation(std::string(code));
            EXPECT_EQ(joined(CatalogRules::check(catalog, english())), "") << code;
        }
    }
}

// Each row gives a language, one change and a fragment of the message it must cause. The fragment
// starts with the key in backquotes, so a message about a different key does not satisfy the row.
TEST(CatalogRules, EachBrokenRuleIsReportedWithItsKey) {
    struct Case {
        std::string code;
        std::function<void(Catalog&)> breakIt;
        std::string expected;
    };
    const auto set = [](std::string key, std::string text) {
        // The strings are captured by value because the returned function runs in the loop below,
        // long after the parameters of `set` are gone.
        return [key, text](Catalog& c) { textOf(c, key) = text; };
    };
    // Some rows cut characters instead of replacing the text. `pop_back` leaves
    // `shareMessagePart1` with one of its two closing line breaks, and `erase(0, 1)` takes one of
    // the two that open `shareMessagePart2`; this works because `translation` puts its marker
    // after them. In the "ur" row the text is {arg} alone, which is refused although it does start
    // with {arg}.
    const Case cases[] = {
        {"de",
         [](Catalog& c) {
             c.entries.push_back({"settingsTitle", "◆"});
         },
         "`settingsTitle`: is not a key of en.json"},
        {"de", [](Catalog& c) { std::swap(c.entries[0], c.entries[1]); },
         "`aboutDescription1`: is out of order"},
        {"de", set("save", ""), "`save`: the text is empty"},
        {"de", set("save", " \n "), "`save`: the text is empty"},
        {"de", set("save", "Spei\tchern"), "`save`: the text holds a control character"},
        {"de", set("lastChecked", "Zuletzt geprüft"),
         "`lastChecked`: the text must hold {arg} exactly once"},
        {"de", set("lastChecked", "{arg}: {arg}"),
         "`lastChecked`: the text must hold {arg} exactly once"},
        {"de", set("save", "{arg} speichern"),
         "`save`: must not hold {arg}: the English text takes no value"},
        {"de", set("serverPortHint", "10 810"),
         "`serverPortHint`: must keep the English text \"10810\""},
        {"ru", set("appName", "Скарнелио"), "`appName`: must keep the English text"},
        {"ru", set("vpnNotificationContentTitle", "Скарнелио VPN включён"),
         "`vpnNotificationContentTitle`: must hold the product name"},
        {"de", set("aboutDescription1", "Skarnelio ist schnell."),
         "`aboutDescription1`: must hold the product name"},
        {"de", set("urlHint", "HTTP-URL, z. B. https://skarnelio.app/abo"),
         "`urlHint`: must keep \"https://skarnelio.app/subscription\""},
        {"de",
         set("vpnAddressUrlError",
             "Ihre URL muss vmess://, trojan://, ss://, vless://, skarnelio:// oder https:// "
             "enthalten"),
         "`vpnAddressUrlError`: must keep \"https//:\""},
        {"de", set("madeWithLoveInEarth", "Mit Liebe gemacht auf 🌎"),
         "`madeWithLoveInEarth`: must keep \"❤️\""},
        {"de", set("addIpOrUrlHint", "z. B. example.com, 8.8.8"),
         "`addIpOrUrlHint`: must keep \"8.8.8.8\""},
        {"de", set("passwordLabel", "Kennwort"),
         "`passwordLabel`: must have the same text as `password`"},
        {"de", set("muxXudpConnectionsHint", "-1 bis 1024"),
         "`muxXudpConnectionsHint`: must have the same text as `muxTcpConnectionsHint`"},
        {"de", [](Catalog& c) { textOf(c, "shareMessagePart1").pop_back(); },
         "`shareMessagePart1`: must end with two line breaks"},
        {"de", [](Catalog& c) { textOf(c, "shareMessagePart2").erase(0, 1); },
         "`shareMessagePart2`: must start with 2 and end with 0 line breaks"},
        {"de", [](Catalog& c) { textOf(c, "adminPrivilegeMessage").pop_back(); },
         "`adminPrivilegeMessage`: must start with 0 and end with 1 line breaks"},
        {"bn", set("vpnNotificationContentText", "সংযুক্ত {arg}"),
         "`vpnNotificationContentText`: must start with {arg}"},
        {"ur", set("vpnNotificationContentText", "{arg}"),
         "`vpnNotificationContentText`: must start with {arg}"},
        {"de", set("vpnNotificationContentText", "{arg} verbunden"),
         "`vpnNotificationContentText`: must end with {arg}"},
        {"tr", set("findingFastestVPNsProgress", "İlerleme {arg}%"),
         "`findingFastestVPNsProgress`: Turkish puts the percent sign before"},
        {"tr", set("findFastestVPNProgress", "En hızlı VPN aranıyor... % {arg}"),
         "`findFastestVPNProgress`: Turkish puts"},
        {"ar", set("findingFastestVPNsProgress", "التقدم {arg}%"),
         "`findingFastestVPNsProgress`: must hold one Arabic percent sign"},
        {"fa", set("findingFastestVPNsProgress", "پیشرفت {arg}٪ %"),
         "`findingFastestVPNsProgress`: must hold one Arabic percent sign"},
        {"es", set("findingFastestVPNsProgress", "Progreso %{arg}"),
         "`findingFastestVPNsProgress`: the percent sign goes after the value"},
        {"es", set("findFastestVPNProgress", "Buscando... {arg}"),
         "`findFastestVPNProgress`: must hold one percent sign"},
        {"fr", set("lastChecked", "Dernière vérification : {arg}"),
         "`lastChecked`: French writes a no-break space"},
        {"fr", set("findingFastestVPNsProgress", "Progression {arg}%"),
         "`findingFastestVPNsProgress`: French writes"},
        {"de", set("findingFastestVPNsProgress", "Fortschritt {arg} %"),
         "`findingFastestVPNsProgress`: needs a no-break space"},
        {"ru", set("findingFastestVPNsProgress", "Прогресс {arg}%"),
         "`findingFastestVPNsProgress`: needs a no-break space"},
        {"ja", set("settings", "Settings"), "ja.json: `settings`: is still the English text"},
        {"fa", set("settings", "Settings"), "fa.json: `settings`: is still the English text"},
        {"pt_BR", [](Catalog&) {},
         "pt_BR.json: is not named after one of the application's languages"},
    };
    for (const auto& c : cases) {
        // "pt_BR" is cut to "pt", so a proper Portuguese catalogue is built first. Its code is
        // then set back to "pt_BR", and the name is the one thing left to complain about.
        auto catalog = translation(c.code.substr(0, 2));
        catalog.code = c.code;
        c.breakIt(catalog);
        const auto problems = joined(CatalogRules::check(catalog, english()));
        // A search and not an equality, since one change may break several rules at once; further
        // problems do not fail the row.
        EXPECT_NE(problems.find(c.expected), std::string::npos)
            << "expected: " << c.expected << "\ngot:\n"
            << problems;
    }
}

// A text not translated yet is listed, not refused, and the order of the others is still checked.
TEST(CatalogRules, ALackingTextIsListedNotRefused) {
    auto german = translation("de");
    // Removing entries keeps the order of the rest, so the catalogue has gaps but is still sorted
    // like the English one.
    std::erase_if(german.entries, [](const CatalogEntry& e) {
        return e.key == "addCountry" || e.key == "lastChecked";
    });
    EXPECT_EQ(joined(CatalogRules::check(german, english())), "");
    // `missingKeys` is the one that names the gaps, while `check` stays silent about them. The
    // vectors must also agree in order.
    EXPECT_EQ(CatalogRules::missingKeys(german, english()),
              (std::vector<std::string>{"addCountry", "lastChecked"}));
    EXPECT_TRUE(CatalogRules::missingKeys(translation("de"), english()).empty());

    // With two keys still lacking, swapping the first two entries must be reported, so the order
    // check has to cope with gaps.
    std::swap(german.entries[0], german.entries[1]);
    EXPECT_NE(joined(CatalogRules::check(german, english())).find("is out of order"),
              std::string::npos);
}

// A text equal to its English one is accepted in the rows below, each for its language: technical
// terms, certain Persian labels, and words in languages written in Latin script.
TEST(CatalogRules, TechnicalNamesAndPersianLabelsMayStayEnglish) {
    struct Case {
        std::string code;
        std::string key;
    } cases[] = {
        {"ja", "tls"},
        {"zh", "sni"},
        {"ar", "ipIfNonMatch"},
        {"ru", "avatarPlaceholder"},
        {"fa", "transport"},
        {"fa", "udpForwardingHint"},
        {"fa", "dnsServer"},
        // Latin-script languages share many words with English.
        {"de", "transport"},
        {"it", "proxy"},
    };
    for (const auto& c : cases) {
        auto catalog = translation(c.code);
        // Copies the English text back over the marked one, so that this entry is the only one
        // restored to English by the row.
        textOf(catalog, c.key) = *english().find(c.key);
        EXPECT_EQ(joined(CatalogRules::check(catalog, english())), "") << c.code << " " << c.key;
    }
    auto japanese = translation("ja");
    // The counterpart of the "fa" row above: the same key left in English is accepted for Persian
    // but must be reported for Japanese.
    textOf(japanese, "transport") = *english().find("transport");
    EXPECT_NE(joined(CatalogRules::check(japanese, english())), "");
}

TEST(CatalogRules, TheReferenceMustHoldTheKeysTheRulesName) {
    Catalog reference = english();
    // The key is removed from the catalogue that serves as both arguments, so comparing the two
    // shows no difference. The problem can come only from the rules asking for the key by name.
    std::erase_if(reference.entries,
                  [](const CatalogEntry& e) { return e.key == "vpnNotificationContentText"; });
    const auto problems = joined(CatalogRules::check(reference, reference));
    EXPECT_NE(problems.find("en.json: `vpnNotificationContentText`: missing"), std::string::npos)
        << problems;
}

// A text added to the catalogues takes a value exactly where its English text holds {arg}: no list
// of methods to keep beside the files.
TEST(CatalogRules, TheEnglishTextAloneMakesAKeyAMethod) {
    // `text` goes unused in the "en" row, where the reference itself is checked: two {arg} in an
    // English text are refused too. In the French rows an ordinary space before the colon is
    // reported and U+00A0 passes, while "100 %" is left alone because that text takes no value.
    struct Case {
        std::string englishText;
        std::string code;
        std::string text;
        std::string expected;  // empty: no problem
    } cases[] = {
        {"Kept {arg}", "de", "{arg} behalten", ""},
        {"Kept {arg}", "de", "Behalten",
         "de.json: `keptCopy`: the text must hold {arg} exactly once"},
        {"Kept {arg}", "de", "{arg} {arg}", "`keptCopy`: the text must hold {arg} exactly once"},
        {"Kept", "de", "{arg} behalten", "`keptCopy`: must not hold {arg}: the English text"},
        {"Kept {arg} {arg}", "en", "",
         "en.json: `keptCopy`: the text must hold {arg} exactly once"},
        {"Kept: {arg}", "fr", "Gardé : {arg}", "`keptCopy`: French writes a no-break space"},
        {"Kept: {arg}", "fr", "Gardé\u00a0: {arg}", ""},
        {"Kept: 100%", "fr", "Gardé : 100 %", ""},  // only the methods follow the French rule
    };
    for (const auto& c : cases) {
        Catalog reference = english();
        // `reference` is a copy, so the extra key vanishes after the row. It goes at the end here
        // and in `catalog`, which gives both the same order.
        reference.entries.push_back({"keptCopy", c.englishText});
        // For "en" a German catalogue is built merely to have a value; the call below then passes
        // `reference` on both sides instead.
        auto catalog = translation(c.code == "en" ? "de" : c.code);
        catalog.entries.push_back({"keptCopy", c.text});
        const auto problems =
            joined(CatalogRules::check(c.code == "en" ? reference : catalog, reference));
        if (c.expected.empty()) {
            EXPECT_EQ(problems, "") << c.englishText << " / " << c.text;
        } else {
            EXPECT_NE(problems.find(c.expected), std::string::npos)
                << "expected: " << c.expected << "\ngot:\n"
                << problems;
        }
    }
}

// Keys become the names of member functions of `AppLocalizations`, so C++ keywords are refused, as
// are a capital at the start and an underscore.
TEST(CatalogRules, AKeyMustBeAbleToNameAMember) {
    for (const std::string key : {"delete", "default", "new", "this", "Save", "save_as"}) {
        Catalog reference = english();
        reference.entries.push_back({key, "Text"});
        // Passing the same catalogue twice keeps the added key from being reported as unknown, so
        // a problem naming it comes from its spelling.
        const auto problems = joined(CatalogRules::check(reference, reference));
        EXPECT_NE(problems.find("en.json: `" + key + "`: "), std::string::npos) << key;
    }
    Catalog reference = english();
    // The keyword check must look at the whole key: "deleteAll" begins with a keyword but is a
    // valid name.
    reference.entries.push_back({"deleteAll", "Delete all"});
    EXPECT_EQ(joined(CatalogRules::check(reference, reference)), "");
}

TEST(Catalog, ReadsOneFlatObjectOfTextsOnly) {
    // In the raw string the backslashes reach the parser, which turns `\"` into a quotation mark
    // and `\n` into a line break. The expected text below is an ordinary literal with the same
    // characters.
    const auto catalog = parseCatalog("de", R"({"save": "Speichern", "yes": "Ja \"!\"\n"})");
    // Fatal on purpose, because the next lines read `entries[1]`.
    ASSERT_EQ(catalog.entries.size(), 2u);
    EXPECT_EQ(catalog.entries[1].key, "yes");
    EXPECT_EQ(catalog.entries[1].text, "Ja \"!\"\n");
    EXPECT_EQ(*catalog.find("save"), "Speichern");
    EXPECT_EQ(catalog.find("cancel"), nullptr);

    // The fragments show who reports the fault: wrong shapes and repeated keys get a message of
    // the catalogue's own, and malformed JSON passes on the parser's text after the file name. The
    // byte 0xFF cannot occur in UTF-8; that row is not a raw string because it needs the escape.
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"save": "A", "save": "B"})", "de.json: `save`: the key appears twice"},
        {R"({"save": 1})", "de.json: `save`: a text must be a JSON string, not a number"},
        {R"({"save": null})", "`save`: a text must be a JSON string, not null"},
        {R"({"save": {"a": "b"}})", "`save`: a text must be a JSON string, not an object"},
        {R"({"save": ["a"]})", "`save`: a text must be a JSON string, not an array"},
        {R"(["save"])", "not an array"},
        {R"("save")", "de.json: the file must hold one JSON object"},
        {R"({"save": "A",})", "de.json: [json.exception.parse_error"},
        {"", "de.json: [json.exception.parse_error"},
        {"{\"save\": \"\xff\"}", "de.json: [json.exception.parse_error"},
    };
    for (const auto& c : cases) {
        try {
            parseCatalog("de", c.json);
            // Reached when the parser accepts the input, so a row cannot pass without an
            // exception. The result of `parseCatalog` is of no interest here.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const CatalogError& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos)
                << c.json << " gave " << error.what();
        }
    }
}
