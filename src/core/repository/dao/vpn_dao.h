#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/model/vpn.h"
#include "core/repository/dao/vpn_with_status.h"
#include "core/syncing/base_sync_dao.h"

// The stored servers (table vpns), alone and joined with their status, test and subscription rows.
class VpnDao final : public BaseSyncDao<Vpn> {
public:
    using BaseSyncDao::BaseSyncDao;

    struct YourVpnsFilter {
        std::optional<std::int64_t> limit;
        std::optional<std::string> subscription;  // only the servers of this subscription
        std::optional<std::string> id;            // only the server of this id
        // Kept when the address, country, protocol or remark contains it (SQL LIKE: ASCII
        // letters in any case; "%" and "_" only match themselves).
        std::string term;
    };

    // The client's own servers with their status and subscription; those without a measured
    // delay last.
    LiveQuery<std::vector<VpnWithStatus>> watchYourVpnsWithStatus(const std::string& clientId,
                                                                  YourVpnsFilter filter = {});
    // Every server with its status and test results, the highest speed first.
    LiveQuery<std::vector<VpnWithStatus>> watchActiveVpnsWithYourStatus();
    // The reachable servers with a measured delay, the smallest delay first, then the highest
    // speed.
    LiveQuery<std::vector<VpnWithStatus>> watchActiveVpnsWithYourDownloadSpeed(std::int64_t limit);
    // The reachable servers of other owners (the servers list), in the same order; a server
    // without an owner is not among them. Without `specifications` each server's `config` is
    // left empty, which spares a long list most of its reading: read the server (watchVpn) when
    // its specification is needed.
    LiveQuery<std::vector<VpnWithStatus>> watchActiveVpnsWithStatus(const std::string& clientId,
                                                                    std::int64_t limit,
                                                                    bool specifications = true);

    // The client's public servers that the sync has not stored yet (no last-sync date).
    LiveQuery<std::vector<Vpn>> watchUnSyncVPNs(const std::string& clientId);
    // The server of that id, or nothing.
    LiveQuery<std::optional<Vpn>> watchVpn(const std::string& id);
    // The WARP server, or nothing; the newest when several are stored.
    LiveQuery<std::optional<Vpn>> watchVpnByProtocol();

    // A server's key in the table, which no two rows share: its address, port and protocol (by
    // its wire name).
    using ServerKey = std::tuple<std::string, std::int64_t, std::string>;
    static ServerKey keyOf(const Vpn& server);
    // The keys of the servers of the subscription.
    std::set<ServerKey> serverKeysOfSubscription(const std::string& subscriptionId);

    // Give the number of rows deleted.
    std::int64_t deleteVPNsBySubscription(const std::string& subscriptionId);
    // Other owners' servers made more than a day (86,400 s) ago; servers without an owner stay.
    std::int64_t deleteNonOwnerVPNs(const std::string& clientId);
    // Every public server that is not the client's own (servers without an owner included); the
    // client's servers stay, shared or not.
    std::int64_t deletePublicVPNsOfOthers(const std::string& clientId);

private:
    struct JoinedQuery;
    // A joined query's statement and the tables it reads.
    struct Selection;
    static Selection selection(const JoinedQuery& query);
    // Adds the rows of `selected` to `rows`.
    void readJoined(const Selection& selected, const std::vector<SqlValue>& parameters,
                    std::vector<VpnWithStatus>& rows);
    LiveQuery<std::vector<VpnWithStatus>> watchJoined(const JoinedQuery& query,
                                                      std::vector<SqlValue> parameters);
};
