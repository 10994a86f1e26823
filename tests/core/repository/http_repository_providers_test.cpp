/*
 * Runs the location provider against two local servers, one giving the public address and one the
 * location, and compares its outcome with what ends up in the preferences. The address step comes
 * first and its failure becomes the provider's error, while a failed location step still yields a
 * value, the error location. Only a real location is written to the preferences.
 */
#include "core/repository/http_repository_providers.h"

#include <gtest/gtest.h>
#include <QDir>

#include "base/provider/provider_container.h"
#include "core/repository/preference_keys.h"
#include "core/repository/shared_preferences_providers.h"
#include "platform/fake/fake_data_protection.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"

using Reply = FakeHttpServer::Reply;

namespace {

// The location of the device is looked up through the public address; only a location found is
// kept, and any failed step but the location's is the provider's error.
TEST(MyLocationProviderTest, StoresOnlyALocationFound) {
    const IpInfo located{.countryName = "Germany",
                         .countryCode = "DE",
                         .city = "Berlin",
                         .ip = "198.51.100.7",
                         .isp = "ISP"};
    struct Case {
        const char* name;
        Reply publicIp;
        std::optional<Reply> location;   // nothing: the service is unreachable
        std::optional<IpInfo> expected;  // nothing: the provider's value is an error
    };
    // The status matters as well as the body: "location not found" answers 201, which counts as a
    // failure just like a closed server and gives the same error location.
    const std::vector<Case> cases = {
        {"found", Reply::text(200, "198.51.100.7"),
         Reply::json(200, QByteArray::fromStdString(located.toJson().dump())), located},
        {"location unreachable", Reply::text(200, "198.51.100.7"), std::nullopt,
         HttpRepository::errorLocation("198.51.100.7")},
        {"location not found", Reply::text(200, "198.51.100.7"), Reply::text(201, "{}"),
         HttpRepository::errorLocation("198.51.100.7")},
        {"no public address", Reply::text(503, "busy"), std::nullopt, std::nullopt},
        // A portal's page in place of the address: nothing of it goes to the location service.
        {"a page instead of an address", Reply::text(200, "<html>Sign in first</html>"),
         Reply::json(200, QByteArray::fromStdString(located.toJson().dump())), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer publicIp;
        FakeHttpServer location;
        publicIp.setReply(QStringLiteral("/"), c.publicIp);
        if (c.location) {
            location.setReply(QStringLiteral("/"), *c.location);
        } else {
            location.close();
        }
        // Each case has a preferences file named after it, so what the "found" case stores cannot
        // show up in the checks of a later one.
        const auto preferences = SharedPreferences::open(
            QDir::home().filePath(QStringLiteral("%1.json").arg(QString::fromLatin1(c.name))));
        ProviderContainer container;
        container.overrideWithValue(
            httpRepositoryOptionsProvider,
            std::make_shared<HttpRepository::Options>(
                HttpRepository::Options{.publicIpHost = publicIp.baseUrl().toStdString(),
                                        .ipLocationHost = location.baseUrl().toStdString(),
                                        .logCollectionHost = "http://127.0.0.1:9"}));
        container.overrideWithValue(sharedPreferencesProvider, preferences);
        container.overrideWithValue(
            dataProtectionProvider,
            std::shared_ptr<DataProtection>(std::make_shared<FakeDataProtection>()));

        // The result arrives through the event loop, so the test keeps the watch and runs the loop
        // until loading ends. The state is read only after that.
        const auto watch = container.watch(myLocationProvider);
        ASSERT_TRUE(runUntil([&] { return !watch->state().isLoading(); }));
        const auto& value = watch->state();
        if (!c.expected) {
            EXPECT_TRUE(value.hasError());
            // In the portal page case the location server would have answered with a good
            // location, so zero requests prove that the chain stopped at the address. The loop
            // then moves on, as an error has no value to compare.
            EXPECT_EQ(location.requestCount(), 0u);
            EXPECT_FALSE(preferences->containsKey(PreferenceKeys::myIp));
            continue;
        }
        ASSERT_TRUE(value.hasValue());
        EXPECT_EQ(value.value(), *c.expected);
        // The error location is an ordinary value marked by its country name. Watchers receive it,
        // but none of the three keys may be written for it.
        if (c.expected->countryName == "error") {
            EXPECT_FALSE(preferences->containsKey(PreferenceKeys::myIp));
            EXPECT_FALSE(preferences->containsKey(PreferenceKeys::myCountryCode));
            EXPECT_FALSE(preferences->containsKey(PreferenceKeys::myLocationInfo));
        } else {
            EXPECT_EQ(preferences->getString(PreferenceKeys::myIp), "198.51.100.7");
            // The country code is stored in lower case, "DE" becoming "de", while the stored
            // location JSON keeps it as received.
            EXPECT_EQ(preferences->getString(PreferenceKeys::myCountryCode), "de");
            EXPECT_EQ(preferences->getString(PreferenceKeys::myLocationInfo),
                      located.toJson().dump());
        }
    }
}

}  // namespace
