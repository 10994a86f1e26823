#include "core/model/subscription.h"

#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"
#include "core/model/value_hash.h"

using WhenAbsent = ColumnMap::WhenAbsent;

namespace Model {

Json Subscription::toJson() const {
    Json o = Json::object();
    o["url"] = url;
    o["createDate"] = UtcDateJsonConverter::toJson(createDate);
    o["id"] = jsonOrNull(id);
    o["updateDate"] = UtcDateJsonConverter::toJson(updateDate);
    o["deletionDate"] = UtcDateJsonConverter::toJson(deletionDate);
    o["remark"] = jsonOrNull(remark);
    o["manuallyUpdate"] = manuallyUpdate;
    o["automaticallyUpdate"] = automaticallyUpdate;
    o["isSpeedChecked"] = isSpeedChecked;
    return o;
}

ColumnMap Subscription::toColumns() const {
    ColumnMap columns;
    columns.add("url", url)
        .addSeconds("create_date", createDate)
        .add("id", id, WhenAbsent::leaveOut)
        .addMilliseconds("update_date", updateDate, WhenAbsent::leaveOut)
        .addMilliseconds("deletion_date", deletionDate)
        .add("remark", remark)
        .add("manually_update", manuallyUpdate)
        .add("automatically_update", automaticallyUpdate)
        .add("is_speed_checked", isSpeedChecked)
        .addMilliseconds("last_sync_date", lastSyncDate);
    return columns;
}

Subscription Subscription::copyWith(Changes c) const {
    Subscription copy = *this;
    std::move(c.url).applyTo(copy.url);
    std::move(c.remark).applyTo(copy.remark);
    std::move(c.id).applyTo(copy.id);
    std::move(c.manuallyUpdate).applyTo(copy.manuallyUpdate);
    std::move(c.automaticallyUpdate).applyTo(copy.automaticallyUpdate);
    std::move(c.isSpeedChecked).applyTo(copy.isSpeedChecked);
    std::move(c.lastSyncDate).applyTo(copy.lastSyncDate);
    return copy;
}

std::string Subscription::toString() const {
    // The address can carry an access token of the list's provider.
    return RecordText("Subscription")
        .hidden("url", url)
        .field("createDate", createDate)
        .field("id", id)
        .field("updateDate", updateDate)
        .field("deletionDate", deletionDate)
        .field("remark", remark)
        .field("manuallyUpdate", manuallyUpdate)
        .field("automaticallyUpdate", automaticallyUpdate)
        .field("isSpeedChecked", isSpeedChecked)
        .field("lastSyncDate", lastSyncDate)
        .str();
}

}  // namespace Model

std::size_t std::hash<Model::Subscription>::operator()(
    const Model::Subscription& s) const noexcept {
    return hashFields<Model::Subscription>(s.url, s.createDate, s.id, s.updateDate, s.deletionDate,
                                           s.remark, s.manuallyUpdate, s.automaticallyUpdate,
                                           s.isSpeedChecked, s.lastSyncDate);
}
