#pragma once

// The latest test results of one server: TCP connect, delay check through the core, site check,
// download, and the text of the last step's result. Row type of the test results table, keyed by
// the server's id. Written by the speed tester, never read from JSON.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/json/strict_json.h"
#include "core/model/column_map.h"
#include "core/model/date_time.h"
#include "core/model/field_change.h"
#include "core/model/stored_record.h"

// The fields of VpnTestSpeed, in the order of its JSON, columns, text form and hash:
// X(member, type, initial value, name, column, options); see core/model/stored_record.h.
#define SKARNELIO_VPN_TEST_SPEED_FIELDS(X)                                                        \
    X(ip, std::string, {}, "ip", "ip", Stored::plain)                                             \
    X(port, std::int64_t, 0, "port", "port", Stored::plain)                                       \
    /* when the test began */                                                                     \
    X(createDate, DateTime, {}, "createDate", "create_date", Stored::plain)                       \
    /* the tested server's id */                                                                  \
    X(id, std::optional<std::string>, {}, "id", "id", Stored::tableDefault)                       \
    X(telnet, bool, false, "telnet", "telnet", Stored::plain)                                     \
    X(google204, bool, false, "google204", "google204", Stored::plain)                            \
    X(siteChecker, bool, false, "siteChecker", "site_checker", Stored::plain)                     \
    X(downloadFile, bool, false, "downloadFile", "download_file", Stored::plain)                  \
    X(error, std::optional<std::string>, {}, "error", "error", Stored::plain)                     \
    X(updateDate, std::optional<DateTime>, {}, "updateDate", "update_date", Stored::tableDefault) \
    X(deletionDate, std::optional<DateTime>, {}, "deletionDate", "deletion_date", Stored::plain)  \
    X(lastSyncDate, std::optional<DateTime>, {}, "lastSyncDate", "last_sync_date",                \
      Stored::notInJson)

struct VpnTestSpeed {
    SKARNELIO_VPN_TEST_SPEED_FIELDS(SKARNELIO_STORED_MEMBER)

    struct Changes {
        SKARNELIO_VPN_TEST_SPEED_FIELDS(SKARNELIO_STORED_CHANGE)
    };
    SKARNELIO_STORED_RECORD(VpnTestSpeed, SKARNELIO_VPN_TEST_SPEED_FIELDS)

    Json toJson() const;
    // Leaves out an absent id and update date.
    ColumnMap toColumns() const;
    VpnTestSpeed copyWith(Changes changes) const;
    std::string toString() const;

    bool operator==(const VpnTestSpeed&) const = default;
};

template <>
struct std::hash<VpnTestSpeed> {
    std::size_t operator()(const VpnTestSpeed& test) const noexcept;
};
