#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/model/geo_country_rules.h"
#include "core/model/vpn.h"
#include "core/settings/settings_state.h"
#include "shared_channel/server_problem.h"
#include "shared_channel/vpn_channel.h"

// Asks the core host what is wrong with a server that a start's test found silent: the server's
// core configuration, built as a start builds it, and the connection's check sites go to the host's
// diagnoseServer (the server's handshake, and the sites fetched without it). A specification that
// does not build, a host that finds the server working or cannot tell, and a failing channel all
// read as silent: the test got no answer, and nothing better is known.
class ServerDiagnoser final {
public:
    struct Dependencies {
        std::shared_ptr<VpnChannel> channel;
        std::function<SettingsState()> settings;
        std::function<QCoro::Task<GeoCountryRules>()> countryRules;
        std::function<QCoro::Task<std::vector<std::string>>()> checkSites;
    };

    explicit ServerDiagnoser(Dependencies dependencies);

    QCoro::Task<ServerProblem> problemOf(Vpn server);

private:
    Dependencies m_dependencies;
};
