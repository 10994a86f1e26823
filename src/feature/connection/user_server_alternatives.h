#pragma once

#include <functional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/model/geo_country_rules.h"
#include "core/repository/dao/vpn_with_status.h"
#include "core/settings/settings_state.h"
#include "shared_channel/alternative_servers.h"

// The servers of the user's list that a lost connection may switch to: the reachable ones with
// the smallest delay measured on this device first, then the others in the list's order, each
// built as a start would build it with the current settings and country rules: the whole list, of
// which the core host tests a few at a time. A server whose specification does not build is left
// out.
class UserServerAlternatives final : public AlternativeServers {
public:
    struct Dependencies {
        // Every active server with its status.
        std::function<std::vector<VpnWithStatus>()> servers;
        std::function<SettingsState()> settings;
        std::function<QCoro::Task<GeoCountryRules>()> countryRules;
    };

    explicit UserServerAlternatives(Dependencies dependencies);

    QCoro::Task<std::vector<Candidate>> candidates(std::string lostVpnId) override;

    // The order of the candidates, without the lost server and servers without an id.
    static std::vector<Vpn> ordered(std::vector<VpnWithStatus> rows, const std::string& lostVpnId);

private:
    Dependencies m_dependencies;
};
