#pragma once

// A server-list subscription: the source a group of servers was imported from and is updated from.
// Row type of the subscriptions table. It lives in namespace Model because the name Subscription
// already belongs to the listener handle of base/state.

#include <functional>
#include <optional>
#include <string>

#include "base/json/strict_json.h"
#include "core/model/column_map.h"
#include "core/model/date_time.h"
#include "core/model/field_change.h"

namespace Model {

struct Subscription {
    // An http(s) address of a server list; a subscription built from pasted links holds a text
    // that does not begin with "http", and only those that do are fetched again.
    std::string url;
    DateTime createDate;
    std::optional<std::string> id;
    std::optional<DateTime> updateDate;
    std::optional<DateTime> deletionDate;
    std::optional<std::string> remark;
    bool manuallyUpdate = true;            // takes part in updates at all
    bool automaticallyUpdate = false;      // is updated when the application resumes
    bool isSpeedChecked = true;            // its servers take part in the speed test of own servers
    std::optional<DateTime> lastSyncDate;  // last successful fetch; never in JSON

    // The dates but the sync date cannot be replaced.
    struct Changes {
        FieldChange<std::string> url;
        FieldChange<std::optional<std::string>> remark;
        FieldChange<std::optional<std::string>> id;
        FieldChange<bool> manuallyUpdate;
        FieldChange<bool> automaticallyUpdate;
        FieldChange<bool> isSpeedChecked;
        FieldChange<std::optional<DateTime>> lastSyncDate;
    };

    // Nine keys in field order, absent values as null, no "lastSyncDate".
    Json toJson() const;
    // Leaves out an absent id and update date.
    ColumnMap toColumns() const;
    Subscription copyWith(Changes changes) const;
    std::string toString() const;

    bool operator==(const Subscription&) const = default;
};

}  // namespace Model

template <>
struct std::hash<Model::Subscription> {
    std::size_t operator()(const Model::Subscription& subscription) const noexcept;
};
