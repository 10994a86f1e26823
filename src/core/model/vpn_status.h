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

struct VpnStatus {
    double speed = 0;     // 0 when none
    bool status = false;  // reachable at the last test
    DateTime createDate;
    std::optional<double> yourSpeed;  // the delay measured here, in milliseconds
    std::optional<std::string> id;    // the server's id
    std::optional<DateTime> updateDate;
    std::optional<DateTime> deletionDate;
    std::optional<DateTime> lastSyncDate;  // never in JSON

    struct Changes {
        FieldChange<double> speed;
        FieldChange<bool> status;
        FieldChange<DateTime> createDate;
        FieldChange<std::optional<double>> yourSpeed;
        FieldChange<std::optional<std::string>> id;
        FieldChange<std::optional<DateTime>> updateDate;
        FieldChange<std::optional<DateTime>> deletionDate;
        FieldChange<std::optional<DateTime>> lastSyncDate;
    };

    // All or nothing: "speed" (any number), "status" (true or false) and "createDate" required.
    static VpnStatus fromJson(const Json& object);
    Json toJson() const;
    // Leaves out an absent id, update date and delay: an upsert of a status without a delay keeps
    // the delay measured before.
    ColumnMap toColumns() const;
    VpnStatus copyWith(Changes changes) const;
    std::string toString() const;

    // The speed as the server lists show it: the speed figure with two decimals and " Mps" when
    // there is one, else the delay measured here rounded to whole milliseconds (halves away from
    // zero) and " ms" when there is one, else "N/A".
    std::string speedDisplay() const;
    // The delay measured here, rounded as above, and " ms" ("0 ms" for 0); "N/A" when none.
    std::string yourSpeedMS() const;

    bool operator==(const VpnStatus&) const = default;
};

template <>
struct std::hash<VpnStatus> {
    std::size_t operator()(const VpnStatus& status) const noexcept;
};
