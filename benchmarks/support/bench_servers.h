#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/vpn.h"
#include "core/model/vpn_status.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/dao/vpn_status_dao.h"
#include "core/repository/database.h"

// The servers of others that the free list brings, as the window's benchmarks store them.
namespace BenchSupport {

// `count` (at most about a million) reachable servers of others (every tenth measured here) and
// `own` ones of the client, with specifications of about 500 bytes as the free list brings them.
inline void storeServers(Database& db, int count, int own, const std::string& client) {
    static const char* const countries[] = {"de", "jp", "fr", "us", "nl", "br", "ca", "sg"};
    std::vector<Vpn> servers;
    std::vector<VpnStatus> statuses;
    for (int i = 0; i < count + own; ++i) {
        const bool isOwn = i >= count;
        // Apart from the 10.0.0.0/8 of the benchmarks' pasted links.
        const std::string ip = "172." + std::to_string(16 + i / 65536) + "." +
                               std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
        const std::string id = "00000000-0000-4000-8000-" + std::to_string(100'000'000'000 + i);
        servers.push_back(
            {.ip = ip,
             .port = 443,
             .country = countries[i % 8],
             .config = R"({"protocol":"vless","id":")" + std::string(400, 'a') + "\"}",
             .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000 + i),
             .city = "City",
             .id = id,
             .owner = isOwn ? client : std::string("owner"),
             .remark = "server " + std::to_string(i),
             .protocol = VPNProtocol::vless});
        statuses.push_back(
            {.speed = static_cast<double>(i % 50),
             .status = true,
             .createDate = DateTime::fromSecondsSinceEpoch(1'700'000'000),
             .yourSpeed = i % 10 == 0 ? std::optional<double>(i % 900) : std::nullopt,
             .id = id});
    }
    db.vpnDao().insertAll(servers);
    db.vpnStatusDao().insertAll(statuses);
}

}  // namespace BenchSupport
