/*
 * Checks the record of a VPN's connection tests as JSON and as database columns. The same unset
 * members come out differently: the JSON writes id and updateDate as null, while the columns leave
 * them out.
 */
#include "core/model/vpn_test_speed.h"

#include <gtest/gtest.h>

TEST(VpnTestSpeed, JsonAndColumns) {
    const VpnTestSpeed test{.ip = "192.0.2.1",
                            .port = 2053,
                            .createDate = DateTime::fromSecondsSinceEpoch(1'709'281'800),
                            .telnet = true,
                            .siteChecker = true,
                            .error = "timeout"};
    EXPECT_EQ(test.toJson().dump(),
              R"({"ip":"192.0.2.1","port":2053,"createDate":"2024-03-01T08:30:00.000Z","id":null,)"
              R"("telnet":true,"google204":false,"siteChecker":true,"downloadFile":false,)"
              R"("error":"timeout","updateDate":null,"deletionDate":null})");
    const ColumnMap columns = test.toColumns();
    std::vector<std::string> names;
    for (const auto& entry : columns.entries()) {
        names.push_back(entry.column);
    }
    // id and update_date are missing because they are unset, yet deletion_date and last_sync_date
    // are listed although they are unset too.
    EXPECT_EQ(names, (std::vector<std::string>{"ip", "port", "create_date", "telnet", "google204",
                                               "site_checker", "download_file", "error",
                                               "deletion_date", "last_sync_date"}));
    // Once set, the id does become a column.
    EXPECT_EQ(*test.copyWith({.id = "vpn-1"}).toColumns().find("id"),
              ColumnMap::Value(std::string("vpn-1")));
    // nullopt clears the error; leaving the member out of the argument would keep "timeout".
    EXPECT_EQ(test.copyWith({.error = std::nullopt}).error, std::nullopt);
}
