/*
 * Fills a database with generated servers and statuses for tests. Each server's values derive from
 * a running number, so the same arguments give the same rows. Both lists are built in memory
 * first, then each is stored with one call.
 */
#include "feature/home/servers/stored_servers.h"

#include <array>
#include <vector>

#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/database.h"

void storeServers(Database& database, int others, int measured, int own) {
    static constexpr std::array<const char*, 6> countries = {"de", "jp", "fr", "us", "nl", "br"};
    std::vector<Vpn> servers;
    std::vector<VpnStatus> statuses;
    const auto add = [&](const std::string& id, int n, std::optional<std::string> owner) {
        servers.push_back(
            {.ip = "10." + std::to_string(n / 65536) + "." + std::to_string(n / 256 % 256) + "." +
                   std::to_string(n % 256),
             .port = 443,
             .country = countries[static_cast<std::size_t>(n) % countries.size()],
             .config = R"({"protocol":"vmess"})",
             .createDate = DateTime::fromSecondsSinceEpoch(n),
             .city = n % 2 ? std::optional<std::string>("City " + std::to_string(n)) : std::nullopt,
             .id = id,
             .owner = std::move(owner),
             .remark = "Server " + std::to_string(n),
             .protocol = VPNProtocol::vmess});
    };
    for (int i = 0; i < others; ++i) {
        const std::string id = "other-" + std::to_string(i);
        add(id, i, std::string("someone"));
        // The status carries its server's id, which ties the two rows together. Measured delays
        // rise from 100, so "other-0" has the lowest.
        statuses.push_back(
            {.speed = 0,
             .status = true,
             .createDate = DateTime::fromSecondsSinceEpoch(i),
             .yourSpeed = i < measured ? std::optional<double>(100 + i) : std::nullopt,
             .id = id});
    }
    // Own servers get no status row. Starting at 100000 keeps their addresses apart from the
    // others' while there are at most 100000 of those.
    for (int i = 0; i < own; ++i) {
        add("own-" + std::to_string(i), 100000 + i, storedServersClient);
    }
    database.vpnDao().insertAll(servers);
    database.vpnStatusDao().insertAll(statuses);
}
