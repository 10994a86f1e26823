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

struct VpnTestSpeed {
    std::string ip;
    std::int64_t port = 0;
    DateTime createDate;            // when the test began
    std::optional<std::string> id;  // the tested server's id
    bool telnet = false;
    bool google204 = false;
    bool siteChecker = false;
    bool downloadFile = false;
    std::optional<std::string> error;
    std::optional<DateTime> updateDate;
    std::optional<DateTime> deletionDate;
    std::optional<DateTime> lastSyncDate;  // never in JSON

    struct Changes {
        FieldChange<std::string> ip;
        FieldChange<std::int64_t> port;
        FieldChange<DateTime> createDate;
        FieldChange<std::optional<std::string>> id;
        FieldChange<bool> telnet;
        FieldChange<bool> google204;
        FieldChange<bool> siteChecker;
        FieldChange<bool> downloadFile;
        FieldChange<std::optional<std::string>> error;
        FieldChange<std::optional<DateTime>> updateDate;
        FieldChange<std::optional<DateTime>> deletionDate;
        FieldChange<std::optional<DateTime>> lastSyncDate;
    };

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
