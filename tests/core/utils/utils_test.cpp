/*
 * Checks the general helpers: speed texts, the interface language, country names and pictures,
 * host lookups and the online check. Lookups and connectivity are passed in as fakes, and runTask
 * drives each returned task to its result, so no test here depends on a real network. Formats and
 * translations are arguments as well, which keeps the speed texts independent of the default
 * locale that another test changes.
 */
#include "core/utils/utils.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QLocale>

#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "platform/fake/fake_connectivity.h"
#include "platform/fake/fake_dns_resolver.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

namespace {

TEST(UtilsTest, ParseSpeedPicksTheUnitWhoseLimitIsNotReached) {
    struct Case {
        double bytesPerSecond;
        const char* expected;
    };
    // Each unit is 1024 times the one before, so 1536 gives 1536 / 1024 = 1.5 KB/s. GB shows two
    // decimals, the smaller units one. NaN compares as below no limit and therefore ends in the
    // last unit.
    const Case cases[] = {
        {0, "0.0 B/s"},
        {512, "512.0 B/s"},
        {1023.9, "1023.9 B/s"},
        {1024, "1.0 KB/s"},  // each limit belongs to the next unit
        {1536, "1.5 KB/s"},
        {1048576, "1.0 MB/s"},
        {5.5 * 1048576, "5.5 MB/s"},
        {1073741824, "1.00 GB/s"},
        {2.5 * 1073741824, "2.50 GB/s"},
        {std::nan(""), "NaN GB/s"},
    };
    const auto english = lookupAppLocalizations("en");
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::parseSpeed(c.bytesPerSecond, DisplayFormat::of("en"), *english),
                  QString::fromUtf8(c.expected))
            << c.bytesPerSecond;
    }
    // Persian digits and units, the number isolated so that it stays before its unit.
    const auto persian = lookupAppLocalizations("fa");
    // The isolate marks U+2068 and U+2069 are part of the returned text, so they have to be in the
    // expected string too.
    EXPECT_EQ(
        Utils::parseSpeed(1536, DisplayFormat::of("fa"), *persian),
        QChar(0x2068) + QStringLiteral("۱٫۵") + QChar(0x2069) + QStringLiteral(" کیلوبایت/ث"));
}

TEST(UtilsTest, LocaleLanguageComesFromTheDefaultLocaleAndFallsBackToEnglish) {
    struct Case {
        QLocale locale;
        const char* expected;
    };
    const Case cases[] = {
        {QLocale(QLocale::Persian, QLocale::Iran), "fa"},
        {QLocale(QLocale::German, QLocale::Germany), "de"},
        {QLocale::c(), "en"},  // named "C" under LANG=C
    };
    for (const Case& c : cases) {
        // The default locale belongs to the whole process, so the helper is asked right after each
        // change.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(Utils::localeLanguage(), c.expected) << c.locale.name().toStdString();
    }
}

TEST(UtilsTest, CountryNamesComeFromTheCountryTable) {
    // ASSERT ends the test here if the entry is missing; the next lines dereference the pointer.
    ASSERT_NE(findCountry("de"), nullptr);
    EXPECT_EQ(Utils::getCountryName(*findCountry("de")), "Germany");
    EXPECT_EQ(Utils::getCountryName(*findCountry("IR")), "Iran");
    // The second field is empty, so the name has to come from a lookup by code, which ignores
    // case. An unknown code gives an empty name.
    EXPECT_EQ(Utils::getCountryName(Country{"iR", ""}), "Iran");
    EXPECT_EQ(Utils::getCountryName(Country{"XX", ""}), "");
    EXPECT_EQ(findCountry("xx"), nullptr);
    EXPECT_EQ(findCountry("d"), nullptr);
    // Adding or removing a country means changing this number as well.
    EXPECT_EQ(allCountries().size(), 249u);
}

TEST(UtilsTest, CountryImagesAcceptOnlyTwoLowerCaseLetters) {
    struct Case {
        const char* code;
        bool isIP;
        const char* expected;
    };
    // The code becomes part of a resource path, so anything but two lower-case letters, such as
    // "../x", falls back to the globe. isIP matters only for an empty code: "de" gives the same
    // flag with either value.
    const Case cases[] = {
        {"ir", false, ":/assets/iran_flag.png"}, {"", false, ":/assets/globe.png"},
        {"", true, ":/assets/ip.png"},           {"de", false, ":/flags/de.png"},
        {"de", true, ":/flags/de.png"},          {"DE", false, ":/assets/globe.png"},
        {"deu", false, ":/assets/globe.png"},    {"../x", false, ":/assets/globe.png"},
        {"d1", false, ":/assets/globe.png"},
    };
    for (const Case& c : cases) {
        const QString image = Utils::getCountryImage(c.code, c.isIP);
        EXPECT_EQ(image.toStdString(), c.expected) << c.code;
        // A correct path is not enough; the picture must also be built into the resources.
        EXPECT_TRUE(QFile::exists(image)) << c.code;
    }
    // A country added to the table without a flag picture fails here.
    for (const Country& country : allCountries()) {
        // Exactly two bytes are read, so the code needs no terminator, and they are lowered
        // because getCountryImage refuses upper case.
        const std::string code =
            QString::fromUtf8(country.alpha2.data(), 2).toLower().toStdString();
        EXPECT_TRUE(QFile::exists(Utils::getCountryImage(code))) << code;
    }
}

TEST(UtilsTest, LookupsGiveTheFirstAddressOrNothing) {
    FakeDnsResolver resolver;
    // The IPv6 address comes first on purpose: ipLookup has to keep the resolver's order and not
    // prefer IPv4, while lookupIps sorts the same answer into two lists.
    resolver.setAddresses("dual.example", {QHostAddress(QStringLiteral("2001:db8::1")),
                                           QHostAddress(QStringLiteral("192.0.2.1")),
                                           QHostAddress(QStringLiteral("192.0.2.2"))});
    LogCapture logs;
    EXPECT_EQ(runTask(Utils::ipLookup(resolver, "dual.example")), "2001:db8::1");
    EXPECT_EQ(runTask(Utils::ipLookup(resolver, "missing.example")), std::nullopt);
    // Counted before lookupIps runs, so the single line belongs to the two ipLookup calls above.
    EXPECT_EQ(logs.matching(LogLevel::Fine, "ipLookup: ").size(), 1u) << logs.dump();

    EXPECT_EQ(runTask(Utils::lookupIps(resolver, "dual.example")),
              (IpLookupResult{{"192.0.2.1", "192.0.2.2"}, {"2001:db8::1"}}));
    // A failed lookup gives two empty lists here, where ipLookup gives nullopt.
    EXPECT_EQ(runTask(Utils::lookupIps(resolver, "missing.example")), IpLookupResult{});
}

TEST(UtilsTest, InternetIsOnForEveryConnectionTypeButNone) {
    FakeConnectivity connectivity;
    for (ConnectionType type :
         {ConnectionType::Mobile, ConnectionType::Wifi, ConnectionType::Ethernet,
          ConnectionType::Vpn, ConnectionType::Bluetooth, ConnectionType::Other}) {
        connectivity.setTypes({type});
        EXPECT_TRUE(runTask(Utils::isInternetOn(connectivity))) << static_cast<int>(type);
    }
    connectivity.setTypes({ConnectionType::None});
    EXPECT_FALSE(runTask(Utils::isInternetOn(connectivity)));
    // None decides even beside a working type, so this list counts as offline.
    connectivity.setTypes({ConnectionType::None, ConnectionType::Wifi});
    EXPECT_FALSE(runTask(Utils::isInternetOn(connectivity)));
}

}  // namespace
