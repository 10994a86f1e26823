/*
 * Pins the built-in list of connection test addresses: its length, the two checks that lead it,
 * and the shape of each address.
 */
#include "core/assets/constants.h"

#include <gtest/gtest.h>

TEST(Constants, ConnectionTestUrlsStartWithTheTwoConnectivityChecks) {
    const auto& sites = Constants::connectionTestUrl();
    ASSERT_EQ(sites.size(), 17u);
    // The speed tests fetch the first one: an endpoint that answers with an empty 204.
    EXPECT_EQ(sites[0].domainName, "http://connectivitycheck.gstatic.com/generate_204");
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const bool check = i < 2;
        EXPECT_EQ(sites[i].status, check) << sites[i].domainName;
        EXPECT_EQ(sites[i].preliminary, check) << sites[i].domainName;
        EXPECT_EQ(sites[i].id, std::nullopt);
        EXPECT_EQ(sites[i].updateDate, std::nullopt);
        // One creation date serves the whole list; reading the clock per entry could make these
        // differ.
        EXPECT_EQ(sites[i].createDate, sites[0].createDate) << "built once";
        EXPECT_TRUE(sites[i].domainName.starts_with("http://") ||
                    sites[i].domainName.starts_with("https://"));
        EXPECT_FALSE(sites[i].domainName.ends_with("/")) << "no slash after a bare host";
    }
    // Addresses are compared, not contents, so a second call that built a new list would fail
    // here.
    EXPECT_EQ(&Constants::connectionTestUrl(), &sites);
}
