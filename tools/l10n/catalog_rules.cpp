/*
 * Compares one catalogue with the English one and returns a message for each broken rule, going on
 * after most faults so that one run shows many. A Checker first settles that the code is a known
 * language, then tests key names and order, then each text against its English counterpart, and
 * last the rules that tie texts together or depend on the language. The tables of keys and codes
 * at the top decide which rule applies where. Later steps rely on earlier ones: a wrong count of
 * markers is reported with the single text, so the placement rules skip such a text.
 */
#include "catalog_rules.h"

#include <algorithm>
#include <regex>
#include <set>

namespace CatalogRules {

namespace {

using Keys = std::set<std::string_view>;

// Default values and the product name, the same in every language.
const Keys& fixedKeys() {
    static const Keys keys{"appName",           "serverIpHint",
                           "serverPortHint",    "socksProxyPortHint",
                           "remoteDnsPortHint", "udpGateWayHint"};
    return keys;
}

// Pairs of keys that label the same thing in two places and so must read the same.
const std::vector<std::pair<std::string_view, std::string_view>>& equalPairs() {
    static const std::vector<std::pair<std::string_view, std::string_view>> pairs{
        {"password", "passwordLabel"}, {"muxTcpConnectionsHint", "muxXudpConnectionsHint"}};
    return pairs;
}

// Technical names that a language of another script may leave as English.
const Keys& technicalKeys() {
    // Being listed here only lifts the report of a text still in English; a translation is
    // accepted as well.
    static const Keys keys{
        "alpn", "asIS", "avatarPlaceholder", "ip",  "ipIfNonMatch", "ipOnDemand", "ipv6",
        "mtu",  "sni",  "spiderX",           "tls", "vpn"};
    return keys;
}

// The server-form, DNS, routing, IPv6 and UDP-forwarding labels that Persian keeps in English.
const Keys& persianEnglishKeys() {
    static const Keys keys{"allowInsecure",
                           "alterId",
                           "dnsPort",
                           "dnsServer",
                           "domainStrategy",
                           "domesticDnsServer",
                           "enableFakeDNS",
                           "enableFakeDNSHint",
                           "enableLocalDNS",
                           "enableLocalDNSHint",
                           "encryption",
                           "fingerprint",
                           "flow",
                           "headType",
                           "id",
                           "ipv6Hint",
                           "localAddress",
                           "localAddressHint",
                           "localDnsPort",
                           "muxQuicTunnel",
                           "muxTcpConnections",
                           "muxXudpConnections",
                           "network",
                           "path",
                           "pathHint",
                           "presharedKey",
                           "publicKey",
                           "requestHost",
                           "requestHostHint",
                           "reserved",
                           "secretKey",
                           "security",
                           "shortId",
                           "tlsFragment",
                           "tlsFragmentSize",
                           "tlsFragmentSleep",
                           "transport",
                           "udpForwarding",
                           "udpForwardingHint",
                           "udpGateway"};
    return keys;
}

// Languages whose script is not Latin: an English text left in them is a text not translated.
const Keys& otherScriptCodes() {
    static const Keys codes{"ar", "bn", "fa", "hi", "ja", "pa", "ru", "ur", "zh"};
    return codes;
}

// Languages that put the country name before the fixed words of the connection notification.
const Keys& argumentFirstCodes() {
    static const Keys codes{"bn", "hi", "ja", "pa", "tr", "ur"};
    return codes;
}

// The text in front of a shared link.
constexpr std::string_view shareMessageKey = "shareMessagePart1";
constexpr std::string_view productName = "skarnelio";
constexpr std::string_view noBreakSpace = "\u00a0";
constexpr std::string_view arabicPercent = "\u066a";
// The connection notification, whose value is a country name.
constexpr std::string_view notificationKey = "vpnNotificationContentText";
const std::vector<std::string_view> progressKeys{"findFastestVPNProgress",
                                                 "findingFastestVPNsProgress"};

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    // The search resumes one byte after the last hit, so overlapping hits would count too. The
    // marker, the product name and the percent signs cannot overlap themselves.
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

std::size_t leadingLineBreaks(std::string_view text) {
    // In a text of nothing but line breaks, or an empty one, the search gives npos, and the
    // minimum turns that into the whole length.
    return std::min(text.find_first_not_of('\n'), text.size());
}

std::size_t trailingLineBreaks(std::string_view text) {
    // For "ab\n\n" the last other character is at 1 and the size is 4, so the result is 4 - 1 - 1
    // = 2.
    const auto last = text.find_last_not_of('\n');
    return last == std::string_view::npos ? text.size() : text.size() - last - 1;
}

bool isBlank(std::string_view text) {
    // Only spaces and line breaks count as blank. A text holding just a tab passes here and is
    // caught by hasControlCharacter.
    return text.find_first_not_of(" \n") == std::string_view::npos;
}

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
        // compare as less than 0x20, so every non-ASCII text would be refused without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n') || byte == 0x7f;
    });
}

// The words of C++ that a key, being the name of a member, cannot be (the words with an
// underscore already fail the identifier rule).
const Keys& reservedNames() {
    static const Keys names{
        "alignas",  "alignof",  "and",       "asm",       "auto",      "bitand",    "bitor",
        "bool",     "break",    "case",      "catch",     "char",      "class",     "compl",
        "concept",  "const",    "consteval", "constexpr", "constinit", "continue",  "decltype",
        "default",  "delete",   "do",        "double",    "else",      "enum",      "explicit",
        "export",   "extern",   "false",     "float",     "for",       "friend",    "goto",
        "if",       "inline",   "int",       "long",      "mutable",   "namespace", "new",
        "noexcept", "not",      "nullptr",   "operator",  "or",        "private",   "protected",
        "public",   "register", "requires",  "return",    "short",     "signed",    "sizeof",
        "static",   "struct",   "switch",    "template",  "this",      "throw",     "true",
        "try",      "typedef",  "typeid",    "typename",  "union",     "unsigned",  "using",
        "virtual",  "void",     "volatile",  "while",     "xor"};
    return names;
}

bool isIdentifier(std::string_view key) {
    // Built once, on the first call, since compiling a regex for each key would be costly.
    // regex_match must cover the whole key, so an empty key, an underscore or a leading capital
    // fails.
    static const std::regex pattern("[a-z][A-Za-z0-9]*");
    return std::regex_match(key.begin(), key.end(), pattern);
}

// Code points of the emoji blocks, with the variation selector that makes a symbol an emoji.
bool isEmoji(char32_t c) {
    // The selector U+FE0F counts by itself, so that it stays joined to the symbol before it in
    // emojiOf.
    return (c >= 0x2600 && c <= 0x27bf) || (c >= 0x1f300 && c <= 0x1faff) || c == 0xfe0f;
}

// The emoji sequences of a valid UTF-8 text.
std::vector<std::string> emojiOf(std::string_view text) {
    // Neighbouring emoji are gathered into one string, so a translation must keep such a run
    // together and in order. Any other character ends the run, a space or a zero-width joiner
    // included.
    std::vector<std::string> found;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the character. This holds only for valid UTF-8: a
        // stray continuation byte would be taken for the start of a two-byte character.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        // The mask leaves the payload bits of the lead byte, and each following byte adds six
        // more. For E2 9C 94 the length is 3 and the mask 0x0f, which gives 2, then 0x9c, then
        // 0x2714, an emoji by the ranges above.
        char32_t c = length == 1 ? lead : lead & (0x7f >> length);
        // The second condition keeps the read inside the text when the last character is cut
        // short.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        if (isEmoji(c)) {
            current.append(text.substr(i, length));
        } else if (!current.empty()) {
            found.push_back(std::move(current));
            // A moved-from string has no promised content, so it is emptied before the next run is
            // gathered.
            current.clear();
        }
        i += length;
    }
    // A run that reaches the end of the text meets no other character to close it.
    if (!current.empty()) {
        found.push_back(std::move(current));
    }
    return found;
}

// Links, schemes, e-mail and IP addresses, domain and file names, and emoji: the parts of an
// English text that a translation carries over unchanged.
std::vector<std::string> verbatimParts(const std::string& english) {
    // At one position the alternatives are tried from left to right, so a link is taken whole
    // before the pattern for domains could take a piece of it. A link ends at white space, a comma
    // or a bar, so a list of schemes parted by these gives one part for each scheme. The domain
    // pattern also matches file names such as `en.json`.
    static const std::regex pattern(
        R"([a-z][a-z0-9+.-]*://[^\s,|]*|https//:|[\w.+-]+@[\w-]+(\.[\w-]+)+)"
        R"(|\b\d{1,3}(\.\d{1,3}){3}(:\d+)?\b|\b[a-z0-9-]+(\.[a-z0-9-]+)*\.[a-z]{2,}\b)");
    std::vector<std::string> parts;
    for (std::sregex_iterator it(english.begin(), english.end(), pattern), end; it != end; ++it) {
        parts.push_back(it->str());
    }
    for (auto& emoji : emojiOf(english)) {
        parts.push_back(std::move(emoji));
    }
    return parts;
}

// Whether every occurrence of `sign` in `text` has a no-break space right before it.
bool noBreakSpaceBeforeEach(std::string_view text, std::string_view sign) {
    // A text without the sign passes, so a caller that needs the sign has to count it separately.
    for (auto at = text.find(sign); at != std::string_view::npos; at = text.find(sign, at + 1)) {
        // Positions are in bytes, and the no-break space takes two in UTF-8. The first test must
        // come first: with the sign at 0 or 1 the unsigned subtraction would wrap round.
        if (at < noBreakSpace.size() ||
            text.substr(at - noBreakSpace.size(), noBreakSpace.size()) != noBreakSpace) {
            return false;
        }
    }
    return true;
}

// Does the work of one check() call. It keeps references to both catalogues, which must outlive
// it, and run() moves the gathered problems out, so an object serves for one run.
class Checker {
public:
    Checker(const Catalog& catalog, const Catalog& english)
        : m_catalog(catalog), m_english(english) {}

    std::vector<std::string> run() {
        const auto& codes = languageCodes();
        // The later rules choose by this code, so a file with an unknown one gets this single
        // message and no further checks.
        if (std::find(codes.begin(), codes.end(), m_catalog.code) == codes.end()) {
            fileProblem("is not named after one of the application's languages");
            return std::move(m_problems);
        }
        // The English catalogue is recognised by its address, not by its code or content. A copy
        // of it passed as `catalog` would be measured like a translation and skip this step.
        if (&m_catalog == &m_english) {
            checkReference();
        }
        checkKeys();
        for (const auto& entry : m_catalog.entries) {
            // A key unknown to English has nothing to be compared with; checkKeys has already
            // reported it.
            if (const auto* english = m_english.find(entry.key)) {
                checkText(entry.key, entry.text, *english);
            }
        }
        checkPairs();
        checkMethods();
        if (const auto* share = m_catalog.find(shareMessageKey);
            share && !share->ends_with("\n\n")) {
            problem(shareMessageKey, "must end with two line breaks: the shared link follows it");
        }
        return std::move(m_problems);
    }

private:
    void fileProblem(const std::string& message) {
        m_problems.push_back(m_catalog.code + ".json: " + message);
    }
    void problem(std::string_view key, const std::string& message) {
        m_problems.push_back(m_catalog.code + ".json: `" + std::string(key) + "`: " + message);
    }
    const std::string& text(std::string_view key) const {
        // An absent key gives a reference to this lasting empty string. A caller that must tell
        // absent from empty has to use find() first.
        static const std::string none;
        const auto* found = m_catalog.find(key);
        return found ? *found : none;
    }

    // The keys the rules name must exist in the reference, or the rules would check nothing.
    void checkReference() {
        // Gathers the keys that the rules look up by name. technicalKeys and persianEnglishKeys
        // are not among them, since they only grant exemptions.
        std::vector<std::string_view> named(progressKeys.begin(), progressKeys.end());
        named.push_back(notificationKey);
        named.insert(named.end(), fixedKeys().begin(), fixedKeys().end());
        for (const auto& [first, second] : equalPairs()) {
            named.push_back(first);
            named.push_back(second);
        }
        named.push_back(shareMessageKey);
        for (const auto key : named) {
            if (!m_catalog.find(key)) {
                problem(key, "missing");
            }
        }
    }

    // A key the catalogue lacks is no fault (`missingKeys` lists it; the English text stands in).
    void checkKeys() {
        // Walks the English order alongside the catalogue, with `position` at the next English key
        // expected. If English has a, b, c and the catalogue a, c, then b is skipped as absent and
        // c matches. If the catalogue has a, c, b, then b is present and not skipped, so c is
        // reported with b expected.
        std::size_t position = 0;
        for (const auto& entry : m_catalog.entries) {
            if (!m_english.find(entry.key)) {
                problem(entry.key, "is not a key of en.json");
                // Leaves `position` alone: an unknown key has no place in the English order and
                // must not shift the keys after it.
                continue;
            }
            if (!isIdentifier(entry.key)) {
                problem(entry.key, "a key must be a lower-camel-case name of letters and digits");
            } else if (reservedNames().count(entry.key)) {
                problem(entry.key,
                        "is a word of C++, which cannot name a member of the text table");
            }
            // Skips English keys that the catalogue lacks altogether, so that a gap does not count
            // as wrong order.
            while (position < m_english.entries.size() &&
                   !m_catalog.find(m_english.entries[position].key)) {
                ++position;
            }
            if (position < m_english.entries.size() &&
                m_english.entries[position].key != entry.key) {
                problem(entry.key, "is out of order: keep the order of en.json (expected `" +
                                       m_english.entries[position].key + "` here)");
                return;  // one report is enough; every later key would follow
            }
            // Relies on keys being unique, as parseCatalog ensures; a repeated key would be
            // compared with the next English one.
            ++position;
        }
    }

    void checkText(std::string_view key, const std::string& text, const std::string& english) {
        // An empty text would break several of the rules below as well, so it gets one message and
        // no more.
        if (isBlank(text)) {
            problem(key, "the text is empty");
            return;
        }
        if (hasControlCharacter(text)) {
            problem(key, "the text holds a control character other than a line break");
        }
        const auto markers = count(text, argumentMarker);
        // The English text decides whether a value is expected. It is measured against itself too,
        // so an English text with two markers is reported here.
        if (takesValue(english) && markers != 1) {
            problem(key, "the text must hold {arg} exactly once");
        } else if (!takesValue(english) && markers != 0) {
            problem(key, "must not hold {arg}: the English text takes no value");
        }
        if (fixedKeys().count(key) && text != english) {
            problem(key, "must keep the English text \"" + english + "\"");
        }
        if (count(text, productName) != count(english, productName)) {
            problem(key,
                    "must hold the product name \"skarnelio\" unchanged, as often as the "
                    "English text (" +
                        std::to_string(count(english, productName)) + ")");
        }
        // Each part must occur somewhere, byte for byte; neither its place nor how often it occurs
        // is compared.
        for (const auto& part : verbatimParts(english)) {
            if (text.find(part) == std::string::npos) {
                problem(key, "must keep \"" + part + "\" of the English text unchanged");
            }
        }
        if (leadingLineBreaks(text) != leadingLineBreaks(english) ||
            trailingLineBreaks(text) != trailingLineBreaks(english)) {
            problem(key, "must start with " + std::to_string(leadingLineBreaks(english)) +
                             " and end with " + std::to_string(trailingLineBreaks(english)) +
                             " line breaks, as the English text does");
        }
        // Reports an untouched English text only for languages of another script, as a Latin one
        // may share the word. With `path` left in English, `ru` is reported but `fa` is not,
        // because persianEnglishKeys exempts it there. `sni` is exempt for all of them, and the
        // fixed keys must stay English anyway.
        if (&m_catalog != &m_english && text == english &&
            otherScriptCodes().count(m_catalog.code) && !fixedKeys().count(key) &&
            !technicalKeys().count(key) &&
            !(m_catalog.code == "fa" && persianEnglishKeys().count(key))) {
            problem(key, "is still the English text");
        }
    }

    void checkPairs() {
        for (const auto& [first, second] : equalPairs()) {
            // Both keys must be present: text() gives an empty string for an absent one, and a
            // pair half translated would be reported as different.
            if (m_catalog.find(first) && m_catalog.find(second) && text(first) != text(second)) {
                problem(second, "must have the same text as `" + std::string(first) + "`");
            }
        }
    }

    void checkMethods() {
        const auto& code = m_catalog.code;
        if (const auto* notification = m_catalog.find(notificationKey);
            notification && count(*notification, argumentMarker) == 1) {
            const std::string_view text = *notification;
            if (argumentFirstCodes().count(code)) {
                // The bare marker both starts and ends with itself, so the comparison is what
                // demands fixed words beside it. The same holds for the languages that put the
                // value last.
                if (!text.starts_with(argumentMarker) || text == argumentMarker) {
                    problem(notificationKey,
                            "must start with {arg} and put the fixed words after it");
                }
            } else if (!text.ends_with(argumentMarker) || text == argumentMarker) {
                problem(notificationKey, "must end with {arg} and put the fixed words before it");
            }
        }
        for (const auto key : progressKeys) {
            const auto* found = m_catalog.find(key);
            // Exactly one marker is what checkProgress needs to compare positions.
            if (found && count(*found, argumentMarker) == 1) {
                checkProgress(key, *found);
            }
        }
        if (code == "fr") {
            for (const auto& [key, method] : m_catalog.entries) {
                const auto* english = m_english.find(key);
                // Only texts that take a value are held to this, so a colon in any other French
                // text, such as one within a link, needs no space before it.
                if (english && takesValue(*english) &&
                    (!noBreakSpaceBeforeEach(method, ":") ||
                     !noBreakSpaceBeforeEach(method, "%"))) {
                    problem(key,
                            "French writes a no-break space (U+00A0) before every colon and "
                            "percent sign");
                }
            }
        }
        if (code == "de" || code == "ru") {
            // If the key is absent, text() gives an empty string, which holds no percent sign and
            // passes.
            if (!noBreakSpaceBeforeEach(text("findingFastestVPNsProgress"), "%")) {
                problem("findingFastestVPNsProgress",
                        "needs a no-break space (U+00A0) before the percent sign");
            }
        }
    }

    // Expects a text with exactly one marker, under one of progressKeys.
    void checkProgress(std::string_view key, std::string_view text) {
        const auto& code = m_catalog.code;
        if (code == "tr") {
            // Turkish texts are compared whole, so changing their wording means changing these
            // strings too. A key other than the first gets the second string, so a new entry in
            // progressKeys would need its own case.
            const std::string_view expected = key == "findFastestVPNProgress"
                                                  ? "En hızlı VPN aranıyor... %{arg}"
                                                  : "İlerleme %{arg}";
            if (text != expected) {
                problem(key, "Turkish puts the percent sign before the value: \"" +
                                 std::string(expected) + "\"");
            }
            return;
        }
        // The Arabic sign is asked for under this one key only; under the other progress key `ar`
        // and `fa` use the plain %, like the remaining languages.
        const bool arabicSign =
            (code == "ar" || code == "fa") && key == "findingFastestVPNsProgress";
        const auto sign = arabicSign ? arabicPercent : std::string_view("%");
        const auto other = arabicSign ? std::string_view("%") : arabicPercent;
        // The count comes first, so that both searches in the next test find something. In "Done
        // {arg}%" the marker is at 5 and the sign at 10, which passes; in "% {arg}" the sign at 0
        // comes before the marker at 2 and is reported.
        if (count(text, sign) != 1 || count(text, other) != 0) {
            problem(key, arabicSign ? "must hold one Arabic percent sign (U+066A) and no %"
                                    : "must hold one percent sign %");
        } else if (text.find(sign) < text.find(argumentMarker)) {
            problem(key, "the percent sign goes after the value");
        }
    }

    const Catalog& m_catalog;
    const Catalog& m_english;
    std::vector<std::string> m_problems;
};

}  // namespace

const std::vector<std::string_view>& languageCodes() {
    // A language is accepted only when listed here. A new one may also belong in otherScriptCodes
    // or argumentFirstCodes, which choose its rules.
    static const std::vector<std::string_view> codes{"ar", "bn", "de", "en", "es", "fa",
                                                     "fr", "hi", "it", "ja", "pa", "pt",
                                                     "ru", "tr", "ur", "zh"};
    return codes;
}

bool takesValue(std::string_view text) {
    // One marker or several give the same answer; check() is what insists on exactly one.
    return text.find(argumentMarker) != std::string_view::npos;
}

std::vector<std::string> check(const Catalog& catalog, const Catalog& english) {
    // The Checker lives only for this call, so its references stay valid. To check English itself,
    // pass the same object twice.
    return Checker(catalog, english).run();
}

std::vector<std::string> missingKeys(const Catalog& catalog, const Catalog& english) {
    std::vector<std::string> missing;
    for (const auto& entry : english.entries) {
        // Only presence counts: a key whose text is empty is not missing here, but check() reports
        // it.
        if (!catalog.find(entry.key)) {
            missing.push_back(entry.key);
        }
    }
    return missing;
}

}  // namespace CatalogRules
