#include "feature/home/servers/server_item_texts.h"

#include <gtest/gtest.h>

#include <map>

#include "core/repository/dao/vpn_dao.h"
#include "core/repository/schema_fixtures.h"
#include "core/repository/test_database.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"

// A delay that an earlier version's row test stored as the speed figure of the user's own
// servers shows as a delay in "Top VPN Servers" as soon as the file is opened; a listed server's
// speed stays a speed, with the delay measured here beside it.
TEST(ServerItemTexts, AStoredDelayFromBeforeShowsAsADelay) {
    TestDatabase t;
    std::filesystem::create_directories(t.file().parent_path());
    {
        auto raw = t.openRaw();
        createSchemaOfVersion(*raw, 17);
        raw->execute(
            "INSERT INTO vpns (id, update_date, ip, port, country, config, owner, public) VALUES "
            "('mine', 5, '10.0.0.1', 443, 'de', '{}', 'me', 0),"
            " ('listed', 5, '10.0.0.2', 443, 'fr', '{}', 'someone', 1);"
            "INSERT INTO vpn_statuses (id, update_date, speed, status, your_speed) VALUES "
            "('mine', 5, 5.0, 1, 5.0), ('listed', 5, 250.5, 1, 30.0);");
    }
    const auto texts = lookupAppLocalizations("en");
    std::map<std::string, std::pair<QString, QString>> shown;
    for (const auto& row : t->vpnDao().watchActiveVpnsWithYourDownloadSpeed(10).fetch()) {
        const auto line = ServerItemTexts::of(row, false, false, DisplayFormat::of("en"), *texts);
        shown[*row.vpn.id] = {line.figure, line.secondFigure};
    }
    EXPECT_EQ(shown, (std::map<std::string, std::pair<QString, QString>>{
                         {"listed", {QStringLiteral("250.50 Mps"), QStringLiteral("30 ms")}},
                         {"mine", {QStringLiteral("5 ms"), QString()}},
                     }));
}
