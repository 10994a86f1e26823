/*
 * Checks how two JSON answers are read: the details of an IP address and the description of an app
 * update. Both readers turn down input that lacks a needed key or holds a wrong type, and both
 * write their values back in a fixed key order. The last test picks the update text for the
 * default locale.
 */
#include <gtest/gtest.h>
#include <QLocale>

#include "base/errors/errors.h"
#include "core/model/ip_info.h"
#include "core/model/update_app.h"

namespace {

TEST(IpInfo, ReadsWithDefaultsAndWritesSevenKeys) {
    // Missing country keys become empty texts, while the other keys, null or missing, become
    // absent values; only ip is required.
    const IpInfo info =
        IpInfo::fromJson(Json::parse(R"({"ip":"203.0.113.9","city":null,"isp":"ISP"})"));
    EXPECT_EQ(info.countryName, "");
    EXPECT_EQ(info.countryCode, "");
    EXPECT_EQ(info.city, std::nullopt);
    EXPECT_EQ(info.toJson().dump(),
              R"({"country_name":"","country_code":"","city":null,"ip":"203.0.113.9",)"
              R"("company":null,"isp":"ISP","time_zone":null})");
    EXPECT_EQ(IpInfo::fromJson(info.toJson()), info);
    // In turn: no ip, an ip that is a number, and an optional city of the wrong type, which fails
    // and is not taken as absent.
    for (const char* bad :
         {R"({"country_name":"Iran"})", R"({"ip":5})", R"({"ip":"x","city":3})"}) {
        EXPECT_THROW(IpInfo::fromJson(Json::parse(bad)), AppError) << bad;
    }
    EXPECT_EQ(info.toString().rfind("IpInfo(countryName: , ", 0), 0u);
}

// The build version has a fraction on purpose: 12.7 must be read as 12 and written back as 12.
const char* const updateJson = R"({"version":"1.2.0","buildVersion":12.7,"required":true,
    "description":{"en":"Fixes","fa":"اصلاحات"},
    "urls":[{"os":"android","store":"s1","direct":"d1"},{"os":"windows","store":"s2","direct":"d2"}]})";

TEST(UpdateApp, ReadsAllOrNothingAndKeepsTheOrder) {
    const UpdateApp update = UpdateApp::fromJson(Json::parse(updateJson));
    EXPECT_EQ(update.buildVersion, 12);
    EXPECT_EQ(update.urls.at(1), (AppDownloadUrl{"windows", "s2", "d2"}));
    Json expected = Json::parse(updateJson);
    expected["buildVersion"] = 12;
    EXPECT_EQ(update.toJson().dump(), expected.dump());
    EXPECT_EQ(update.toString().rfind("UpdateApp(version: 1.2.0, ", 0), 0u);

    // Each edit spoils one spot in a valid document, some of them deep inside a list or map, and
    // the whole read has to fail.
    const std::function<void(Json&)> edits[] = {
        [](Json& j) { j["buildVersion"] = "12"; },
        [](Json& j) { j["required"] = 1; },
        [](Json& j) { j["description"]["de"] = 3; },
        [](Json& j) { j["description"] = Json::array(); },
        [](Json& j) { j["urls"][0] = "x"; },
        [](Json& j) { j["urls"][1].erase("direct"); },
        [](Json& j) { j.erase("version"); },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        // Parsed anew for each edit; otherwise the first damage would make all later cases pass.
        Json json = Json::parse(updateJson);
        edits[i](json);
        EXPECT_THROW(UpdateApp::fromJson(json), AppError) << i;
    }
}

TEST(UpdateApp, DescriptionFollowsTheDefaultLocaleThenEnglish) {
    struct Case {
        QLocale locale;
        const char* description;
        std::optional<std::string> expected;
    };
    // The locale's language comes first, then English; German with only a Persian text finds
    // neither and gives no value.
    const Case cases[] = {
        {QLocale(QLocale::Persian, QLocale::Iran), R"({"en":"Fixes","fa":"اصلاحات"})", "اصلاحات"},
        {QLocale(QLocale::German, QLocale::Germany), R"({"en":"Fixes","fa":"اصلاحات"})", "Fixes"},
        {QLocale::c(), R"({"en":"Fixes"})", "Fixes"},
        {QLocale(QLocale::German, QLocale::Germany), R"({"fa":"اصلاحات"})", std::nullopt},
    };
    for (const Case& c : cases) {
        // The default locale belongs to the whole process and has to be set before the lookup that
        // reads it.
        QLocale::setDefault(c.locale);
        Json json = Json::parse(updateJson);
        json["description"] = Json::parse(c.description);
        EXPECT_EQ(UpdateApp::fromJson(json).getDescriptionTranslation(), c.expected)
            << c.locale.name().toStdString();
    }
}

}  // namespace
