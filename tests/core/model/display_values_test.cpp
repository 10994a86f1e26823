/*
 * Checks the texts and icons shown to the user for speeds, protocols, countries, addresses, shared
 * links and rule kinds. Most tests fill a plain value, pass it the catalogue of a language and,
 * for figures, that language's number format, then compare the result with a fixed text. Where a
 * rule must hold in every language, the test loops over the supported codes and takes the expected
 * words from the same catalogue. Fixed English texts then anchor some of those loops.
 */
#include <gtest/gtest.h>

#include "base/text/string_hash.h"
#include "core/model/rule_type_translation.h"
#include "core/model/vpn.h"
#include "core/model/vpn_protocol.h"
#include "core/model/vpn_status.h"
#include "core/utils/utils.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

// A speed other than zero is shown with two decimals and wins over the delay. With speed 0 the
// delay is shown instead, but there a delay of 0 counts as no result and gives N/A, while
// yourSpeedMS() shows a measured 0 as 0 ms and keeps N/A for an absent one. -0.4 rounds to 0 and
// must not keep its minus sign.
TEST(DisplayValues, SpeedTexts) {
    struct Case {
        double speed;
        std::optional<double> yourSpeed;
        std::string speedDisplay;
        std::string yourSpeedMS;
    } cases[] = {
        {0, 0.0, "N/A", "0 ms"},
        {0, std::nullopt, "N/A", "N/A"},
        {0, 87.5, "88 ms", "88 ms"},
        {0, 86.5, "87 ms", "87 ms"},  // halves away from zero, not to even
        {0, 86.4, "86 ms", "86 ms"},
        {0, -1.0, "-1 ms", "-1 ms"},  // a failed delay measurement
        {0, -0.4, "0 ms", "0 ms"},
        {3, 120.0, "3.00 Mps", "120 ms"},
        {12.5, std::nullopt, "12.50 Mps", "N/A"},
        {0.005, 7.0, "0.01 Mps", "7 ms"},
        {1234.567, 0.0, "1234.57 Mps", "0 ms"},
    };
    const DisplayFormat& format = DisplayFormat::of("en");
    const auto english = lookupAppLocalizations("en");
    for (const auto& c : cases) {
        VpnStatus status;
        status.speed = c.speed;
        status.yourSpeed = c.yourSpeed;
        // The -99 appears only in the failure message, in place of an absent delay.
        EXPECT_EQ(status.speedDisplay(format, *english), c.speedDisplay)
            << c.speed << " " << c.yourSpeed.value_or(-99);
        EXPECT_EQ(status.yourSpeedMS(format, *english), c.yourSpeedMS) << c.yourSpeed.value_or(-99);
    }
}

// The figures take the language's digits and the catalogue's unit; in a right-to-left language
// the number is isolated, so that it stays before its unit.
TEST(DisplayValues, SpeedTextsInTheLanguageShown) {
    // U+2068 opens a directional isolate and U+2069 closes it. Both are invisible, so a mismatch
    // in them will not show when the printed texts are compared by eye.
    const QChar open(0x2068);
    const QChar close(0x2069);
    struct Case {
        const char* language;
        QString speed;
        QString delay;
    };
    // Bengali has its own digits but runs left to right, so it gets no isolates; Russian keeps the
    // Latin digits and only changes the decimal point to a comma.
    const Case cases[] = {
        {"fa", open + QStringLiteral("۱۲٫۵۰") + close + QStringLiteral(" مگابیت/ث"),
         open + QStringLiteral("۸۸") + close + QStringLiteral(" میلی‌ثانیه")},
        {"ar", open + QStringLiteral("١٢٫٥٠") + close + QStringLiteral(" ميغابت/ث"),
         open + QStringLiteral("٨٨") + close + QStringLiteral(" مللي ثانية")},
        {"ru", QStringLiteral("12,50 Мбит/с"), QStringLiteral("88 мс")},
        {"bn", QStringLiteral("১২.৫০ মেগাবিট/সে"), QStringLiteral("৮৮ মি.সে.")},
    };
    for (const Case& c : cases) {
        const auto texts = lookupAppLocalizations(c.language);
        const DisplayFormat& format = DisplayFormat::of(c.language);
        // The speed is not zero, so speedDisplay() shows the rate; the delay of 87.5 rounds up to
        // 88.
        const VpnStatus measured{.speed = 12.5, .yourSpeed = 87.5};
        EXPECT_EQ(QString::fromStdString(measured.speedDisplay(format, *texts)), c.speed)
            << c.language;
        EXPECT_EQ(QString::fromStdString(measured.yourSpeedMS(format, *texts)), c.delay)
            << c.language;
    }
}

TEST(DisplayValues, ProtocolTitlesAreTheirNamesButNoneFollowsTheLanguage) {
    for (const auto& code : AppLanguage::supportedCodes()) {
        const auto texts = lookupAppLocalizations(code);
        // Going through the enum's members means that a protocol added later is checked in each
        // language without a change here.
        for (const auto protocol : enumMembers<VPNProtocol>()) {
            const auto name = enumName(protocol);
            EXPECT_EQ(VPNProtocols::getTitle(protocol, *texts),
                      protocol == VPNProtocol::none
                          ? texts->chooseProtocol()
                          : QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())))
                << code << " " << name;
        }
    }
    const auto english = lookupAppLocalizations("en");
    // The loop takes its expected names from the enum itself, so a renamed member would still pass
    // there; this fixed text would catch it.
    EXPECT_EQ(VPNProtocols::getTitle(VPNProtocol::shadowsocks, *english),
              QStringLiteral("shadowsocks"));
    EXPECT_EQ(VPNProtocols::getTitle(VPNProtocol::none, *english),
              QStringLiteral("Choose a protocol"));
}

// The country name falls back to the shown address when the code is empty or unknown. That address
// is the plain one, except that a host name on a public entry is replaced by its hash. An IP
// address stays readable either way.
TEST(DisplayValues, CountryNamesAndShownAddresses) {
    // Computed with the hash function itself, so the rows pin where the hash is shown, not what it
    // looks like.
    const std::string domainHash = stringHashText("de1.example.com");
    struct Case {
        std::string country;
        std::string ip;
        bool isPublic;
        std::string countryName;
        std::string yourIpDisplay;
    } cases[] = {
        {"ir", "1.2.3.4", true, "Iran", "1.2.3.4"},
        {"IR", "1.2.3.4", true, "Iran", "1.2.3.4"},
        {"de", "1.2.3.4", true, "Germany", "1.2.3.4"},
        {"hk", "1.2.3.4", false, "China", "1.2.3.4"},  // Hong Kong shows as China
        {"HK", "1.2.3.4", false, "China", "1.2.3.4"},
        {"", "1.2.3.4", true, "1.2.3.4", "1.2.3.4"},
        {"", "de1.example.com", false, "de1.example.com", "de1.example.com"},
        {"", "de1.example.com", true, domainHash, domainHash},
        // Codes the country table does not know show like no country at all.
        {"zz", "de1.example.com", true, domainHash, domainHash},
        {"zz", "1.2.3.4", true, "1.2.3.4", "1.2.3.4"},
        {"deu", "de1.example.com", false, "de1.example.com", "de1.example.com"},
        {"de", "de1.example.com", true, "Germany", domainHash},
    };
    for (const auto& c : cases) {
        Vpn vpn;
        vpn.country = c.country;
        vpn.ip = c.ip;
        vpn.isPublic = c.isPublic;
        EXPECT_EQ(vpn.countryName(), c.countryName) << c.country << " " << c.ip;
        // The English format must give the same names as the call without one.
        EXPECT_EQ(vpn.countryName(DisplayFormat::of("en")), c.countryName);
        EXPECT_EQ(vpn.yourIpDisplay(), c.yourIpDisplay) << c.country << " " << c.ip;
    }
}

// Each row has an address set, so a code without a flag must lead to the globe and not to anything
// taken from the address. The code ../x must not find its way into the resource path.
TEST(DisplayValues, CountryIconsNeverMarkAnAddress) {
    struct Case {
        std::string country;
        QString icon;
    } cases[] = {
        {"ir", QStringLiteral(":/assets/iran_flag.png")},
        {"", QStringLiteral(":/assets/globe.png")},
        {"de", Utils::getCountryImage("de")},
        {"../x", QStringLiteral(":/assets/globe.png")},
    };
    for (const auto& c : cases) {
        Vpn vpn;
        vpn.country = c.country;
        vpn.ip = "1.2.3.4";
        EXPECT_EQ(vpn.countryIcon(), c.icon) << c.country;
    }
}

TEST(DisplayValues, ShareMessagePutsTheLinkBetweenBlankLines) {
    for (const auto& code : AppLanguage::supportedCodes()) {
        const auto texts = lookupAppLocalizations(code);
        const auto message = Utils::generateShareMessage("skarnelio://abc+/=", *texts);
        EXPECT_EQ(message, texts->shareMessagePart1() + QStringLiteral("skarnelio://abc+/=") +
                               texts->shareMessagePart2())
            << code;
        // The link touches both catalogue parts directly, so the blank lines come from them: in
        // each language the first part has to end with two line breaks and the second has to begin
        // with two.
        EXPECT_TRUE(message.contains(QStringLiteral("\n\nskarnelio://abc+/=\n\n"))) << code;
    }
}

TEST(DisplayValues, RuleKindsReadAsWhatTheyDo) {
    for (const auto& code : AppLanguage::supportedCodes()) {
        const auto texts = lookupAppLocalizations(code);
        // A country rule reads the same as the plain rule of its kind, and none stays the
        // untranslated word in each language.
        const std::pair<RuleType, QString> cases[] = {
            {RuleType::proxy, texts->proxy()},        {RuleType::countryProxy, texts->proxy()},
            {RuleType::bypass, texts->bypass()},      {RuleType::countryBypass, texts->bypass()},
            {RuleType::block, texts->block()},        {RuleType::countryBlock, texts->block()},
            {RuleType::none, QStringLiteral("none")},
        };
        for (const auto& [type, text] : cases) {
            EXPECT_EQ(RuleTypeX::getTranslation(type, *texts), text)
                << code << " " << enumName(type);
        }
    }
    const auto english = lookupAppLocalizations("en");
    EXPECT_EQ(RuleTypeX::getTranslation(RuleType::countryBlock, *english), QStringLiteral("Block"));
}
