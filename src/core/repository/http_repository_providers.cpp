/*
 * Finds the device's public address, then the location of that address, and loads the outcome into
 * a notifier. The requests run one after the other because the second needs the address from the
 * first. A successful look-up is also written to the shared preferences.
 */
#include "core/repository/http_repository_providers.h"

#include "base/provider/provider_container.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/utils/share_link/link_text.h"

namespace {

QCoro::Task<IpInfo> lookUpMyLocation(std::shared_ptr<HttpRepository> http,
                                     std::shared_ptr<SharedPreferencesRepository> preferences) {
    QCoro::Task<std::string> addressLookUp = http->getMyIP();
    const std::string address = co_await addressLookUp;
    QCoro::Task<IpInfo> locationLookUp = http->getIpInfo(address);
    const IpInfo location = co_await locationLookUp;
    // getIpInfo() reports a failed look-up through this country name instead of throwing, so the
    // check keeps the stored values from being overwritten.
    if (location.countryName != "error") {
        preferences->setMyIp(location.ip);
        preferences->setMyCountryCode(LinkText::toLower(location.countryCode));
        preferences->setMyLocationInfo(location.toJson().dump());
    }
    co_return location;
}

}  // namespace

std::shared_ptr<AsyncValueNotifier<IpInfo>> makeMyLocation(ProviderContainer& container) {
    auto notifier = std::make_shared<AsyncValueNotifier<IpInfo>>();
    notifier->load(lookUpMyLocation(container.read(httpRepositoryProvider),
                                    container.read(sharedPreferencesRepositoryProvider)));
    return notifier;
}
