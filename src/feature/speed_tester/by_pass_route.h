#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "core/model/geo_country_rules.h"
#include "core/settings/settings_state.h"
#include "core/utils/share_link/vpn_config.h"
#include "feature/speed_tester/speed_tester_dependencies.h"

// While a connection is up, the servers under test are reached around the tunnel: the connected
// configuration gains rules that send their addresses to the direct outbound, and gets them back
// out afterwards. The core acknowledges each change within `answerTimeout`; a failure or silence is
// only logged, so the run goes on.
class ByPassRoute final {
public:
    static constexpr std::chrono::seconds answerTimeout{5};

    // The dependencies outlive the route (the notifier owns both).
    explicit ByPassRoute(const SpeedTesterDependencies& dependencies);
    Q_DISABLE_COPY_MOVE(ByPassRoute)

    QCoro::Task<void> activate(std::vector<std::string> addresses);
    // The plain connected configuration again.
    QCoro::Task<void> deactivate();

private:
    // The current server's configuration as a connect builds it; nothing without a current server.
    std::optional<VpnConfig> connectedVpnConfig(const SettingsState& settings,
                                                const GeoCountryRules& rules) const;
    // The connected configuration, with the addresses' rules when given, to the core; a failure
    // is logged after `failureLine`.
    QCoro::Task<void> route(std::optional<std::vector<std::string>> addresses,
                            std::string failureLine);
    QCoro::Task<void> changeConnectedVpnConfig(std::string configuration);

    const SpeedTesterDependencies& m_dependencies;
};
