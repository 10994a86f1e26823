#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QObject>

#include "base/state/async_value_notifier.h"
#include "base/state/state_notifier.h"
#include "base/state/subscription.h"
#include "core/model/ip_info.h"
#include "core/repository/database.h"
#include "core/repository/shared_preferences_repository.h"
#include "feature/connection/current_vpn_state.h"
#include "shared_channel/file_kv_store.h"
#include "shared_channel/variable.h"

// The server the next connection uses. The choice is stored under "current_vpn_id" and restored
// when the notifier is made; a server id that the core reports (over the web socket, or left in
// shared.dat) becomes the choice, unless it is empty or already the stored choice.
// A chosen server without a country gets one from the IP-location service.
//
// Several sources may set the server while others are still reading theirs: the one that started
// last wins, and a country look-up lands only while its server is still the current one.
class CurrentVpnNotifier final : public StateNotifier<CurrentVpnState> {
public:
    struct Dependencies {
        std::shared_ptr<SharedPreferencesRepository> preferences;
        std::shared_ptr<Database> database;
        // The first address of a host name, none when it has none.
        std::function<QCoro::Task<std::optional<std::string>>(std::string host)> lookUpAddress;
        // The IP-location service; country name "error" when the look-up failed.
        std::function<QCoro::Task<IpInfo>(std::string address)> lookUpLocation;
        std::function<Subscription(std::function<void(const Variable&)>)> listenToVariables;
        // shared.dat as loaded once for the run.
        std::shared_ptr<AsyncValueNotifier<std::shared_ptr<FileKVStore>>> sharedStorage;
    };

    // Restores the stored choice and starts following the core's reports (without waiting).
    explicit CurrentVpnNotifier(Dependencies dependencies);
    ~CurrentVpnNotifier() override;
    Q_DISABLE_COPY_MOVE(CurrentVpnNotifier)

    void setVpn(Vpn vpn, std::optional<VpnStatus> vpnStatus = std::nullopt,
                std::optional<DateTime> selectedDateTime = std::nullopt);
    // No server is chosen from now on, as before the first choice: the next start chooses as
    // then. For a server that is in no list any more.
    void forget();
    // Stores the country and city of a server that has no country, and shows them while it is
    // still the current server.
    QCoro::Task<void> findCountry(Vpn vpn);

private:
    QCoro::Task<void> init();
    QCoro::Task<void> updateCurrentVpn(std::string newId);
    // The first row of the id, shown when no later choice was made meanwhile.
    QCoro::Task<void> showRow(std::string id, std::uint64_t choice);

    Dependencies m_dependencies;
    QObject m_context;
    Subscription m_variables;
    // Each choice of the server takes the next number; a row is shown only for the latest.
    std::uint64_t m_latestChoice = 0;
};
