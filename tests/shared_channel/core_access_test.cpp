/*
 * Checks the shape of the generated core token and the web socket addresses built around it.
 */
#include <gtest/gtest.h>

#include "shared_channel/core_access.h"

namespace {

TEST(CoreAccessTest, EveryRunGetsAFreshTokenOfTheBase64Alphabet) {
    const auto first = CoreAccess::generate();
    const auto second = CoreAccess::generate();
    EXPECT_EQ(first.token.size(), 150u);
    // The padding sign "=" is not in this set, so a padded token fails.
    EXPECT_EQ(first.token.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
              std::string::npos);
    EXPECT_NE(first.token, second.token);
}

TEST(CoreAccessTest, AddressesOfTheClientAndTheProbe) {
    // The "+" and "/" show that the token goes into the query unescaped.
    const CoreAccess access{"T+k/n"};
    EXPECT_EQ(access.clientAddress(8002),
              "ws://127.0.0.1:8002/skarnelio?token=T+k/n&name=skarnelio");
    EXPECT_EQ(CoreAccess::probeAddress(8002), "ws://127.0.0.1:8002/skarnelio?name=testClient");
    EXPECT_EQ(CoreAccess::loggableAddress(access.clientAddress(8002)),
              "ws://127.0.0.1:8002/skarnelio");
}

}  // namespace
