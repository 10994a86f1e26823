#pragma once

// What is known about a server's state: its speed figure, whether it was reachable, and the delay
// measured on this device. Row type of the statuses table, keyed by the server's id.

#include <functional>
#include <optional>
#include <string>

#include "base/json/strict_json.h"
#include "core/model/column_map.h"
#include "core/model/date_time.h"
#include "core/model/field_change.h"
#include "core/model/stored_record.h"

class AppLocalizations;
class DisplayFormat;

// The fields of VpnStatus, in the order of its JSON, columns, text form and hash:
// X(member, type, initial value, name, column, options); see core/model/stored_record.h.
#define SKARNELIO_VPN_STATUS_FIELDS(X)                                                            \
    /* 0 when none */                                                                             \
    X(speed, double, 0, "speed", "speed", Stored::plain)                                          \
    /* reachable at the last test */                                                              \
    X(status, bool, false, "status", "status", Stored::plain)                                     \
    X(createDate, DateTime, {}, "createDate", "create_date", Stored::plain)                       \
    /* the delay measured here, in milliseconds; an upsert without one keeps the stored one */    \
    X(yourSpeed, std::optional<double>, {}, "yourSpeed", "your_speed", Stored::keepStored)        \
    /* the server's id */                                                                         \
    X(id, std::optional<std::string>, {}, "id", "id", Stored::tableDefault)                       \
    X(updateDate, std::optional<DateTime>, {}, "updateDate", "update_date", Stored::tableDefault) \
    X(deletionDate, std::optional<DateTime>, {}, "deletionDate", "deletion_date", Stored::plain)  \
    X(lastSyncDate, std::optional<DateTime>, {}, "lastSyncDate", "last_sync_date",                \
      Stored::notInJson)

struct VpnStatus {
    SKARNELIO_VPN_STATUS_FIELDS(SKARNELIO_STORED_MEMBER)

    struct Changes {
        SKARNELIO_VPN_STATUS_FIELDS(SKARNELIO_STORED_CHANGE)
    };
    SKARNELIO_STORED_RECORD(VpnStatus, SKARNELIO_VPN_STATUS_FIELDS)

    // All or nothing: "speed" (any number), "status" (true or false) and "createDate" required.
    static VpnStatus fromJson(const Json& object);
    Json toJson() const;
    // Leaves out an absent id, update date and delay: an upsert of a status without a delay keeps
    // the delay measured before.
    ColumnMap toColumns() const;
    VpnStatus copyWith(Changes changes) const;
    std::string toString() const;

    // The speed as the server lists show it, with the digits of `format` and the units of
    // `texts`: the speed figure with two decimals and "Mps" when there is one, else the delay
    // measured here rounded to whole milliseconds (halves away from zero) and "ms" when there is
    // one, else "N/A".
    std::string speedDisplay(const DisplayFormat& format, const AppLocalizations& texts) const;
    // The delay measured here, rounded as above, and "ms" ("0 ms" for 0); "N/A" when none.
    std::string yourSpeedMS(const DisplayFormat& format, const AppLocalizations& texts) const;

    bool operator==(const VpnStatus&) const = default;
};

template <>
struct std::hash<VpnStatus> {
    std::size_t operator()(const VpnStatus& status) const noexcept;
};
