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
#include "core/model/stored_record.h"

namespace Model {

// The fields of Subscription, in the order of its JSON, columns, text form and hash:
// X(member, type, initial value, name, column, options); see core/model/stored_record.h.
#define SKARNELIO_SUBSCRIPTION_FIELDS(X)                                                          \
    /* An http(s) address of a server list; a subscription built from pasted links holds a */     \
    /* text that does not begin with "http", and only those that do are fetched again. The */     \
    /* address can carry an access token of the list's provider. */                               \
    X(url, std::string, {}, "url", "url", Stored::hidden)                                         \
    X(createDate, DateTime, {}, "createDate", "create_date", Stored::plain)                       \
    X(id, std::optional<std::string>, {}, "id", "id", Stored::tableDefault)                       \
    X(updateDate, std::optional<DateTime>, {}, "updateDate", "update_date", Stored::tableDefault) \
    X(deletionDate, std::optional<DateTime>, {}, "deletionDate", "deletion_date", Stored::plain)  \
    X(remark, std::optional<std::string>, {}, "remark", "remark", Stored::plain)                  \
    /* takes part in updates at all */                                                            \
    X(manuallyUpdate, bool, true, "manuallyUpdate", "manually_update", Stored::plain)             \
    /* is updated when the application resumes */                                                 \
    X(automaticallyUpdate, bool, false, "automaticallyUpdate", "automatically_update",            \
      Stored::plain)                                                                              \
    /* its servers take part in the speed test of own servers */                                  \
    X(isSpeedChecked, bool, true, "isSpeedChecked", "is_speed_checked", Stored::plain)            \
    /* last successful fetch */                                                                   \
    X(lastSyncDate, std::optional<DateTime>, {}, "lastSyncDate", "last_sync_date",                \
      Stored::notInJson)

struct Subscription {
    SKARNELIO_SUBSCRIPTION_FIELDS(SKARNELIO_STORED_MEMBER)
    SKARNELIO_STORED_RECORD(Subscription, SKARNELIO_SUBSCRIPTION_FIELDS)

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
