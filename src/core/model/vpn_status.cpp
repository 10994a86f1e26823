#include "core/model/vpn_status.h"

#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"
#include "core/model/value_hash.h"

using namespace StrictJson;
using WhenAbsent = ColumnMap::WhenAbsent;

VpnStatus VpnStatus::fromJson(const Json& o) {
    return VpnStatus{
        .speed = requireDouble(o, "speed"),
        .status = requireBool(o, "status"),
        .createDate = UtcDateJsonConverter::require(o, "createDate"),
        .yourSpeed = optionalDouble(o, "yourSpeed"),
        .id = optionalString(o, "id"),
        .updateDate = UtcDateJsonConverter::optional(o, "updateDate"),
        .deletionDate = UtcDateJsonConverter::optional(o, "deletionDate"),
    };
}

Json VpnStatus::toJson() const {
    Json o = Json::object();
    o["speed"] = speed;
    o["status"] = status;
    o["createDate"] = UtcDateJsonConverter::toJson(createDate);
    o["yourSpeed"] = jsonOrNull(yourSpeed);
    o["id"] = jsonOrNull(id);
    o["updateDate"] = UtcDateJsonConverter::toJson(updateDate);
    o["deletionDate"] = UtcDateJsonConverter::toJson(deletionDate);
    return o;
}

ColumnMap VpnStatus::toColumns() const {
    ColumnMap columns;
    columns.add("speed", speed)
        .add("status", status)
        .addSeconds("create_date", createDate)
        .add("your_speed", yourSpeed, WhenAbsent::leaveOut)
        .add("id", id, WhenAbsent::leaveOut)
        .addMilliseconds("update_date", updateDate, WhenAbsent::leaveOut)
        .addMilliseconds("deletion_date", deletionDate)
        .addMilliseconds("last_sync_date", lastSyncDate);
    return columns;
}

VpnStatus VpnStatus::copyWith(Changes c) const {
    VpnStatus copy = *this;
    std::move(c.speed).applyTo(copy.speed);
    std::move(c.status).applyTo(copy.status);
    std::move(c.createDate).applyTo(copy.createDate);
    std::move(c.yourSpeed).applyTo(copy.yourSpeed);
    std::move(c.id).applyTo(copy.id);
    std::move(c.updateDate).applyTo(copy.updateDate);
    std::move(c.deletionDate).applyTo(copy.deletionDate);
    std::move(c.lastSyncDate).applyTo(copy.lastSyncDate);
    return copy;
}

std::string VpnStatus::toString() const {
    return RecordText("VpnStatus")
        .field("speed", speed)
        .field("status", status)
        .field("createDate", createDate)
        .field("yourSpeed", yourSpeed)
        .field("id", id)
        .field("updateDate", updateDate)
        .field("deletionDate", deletionDate)
        .field("lastSyncDate", lastSyncDate)
        .str();
}

std::size_t std::hash<VpnStatus>::operator()(const VpnStatus& s) const noexcept {
    return hashFields<VpnStatus>(s.speed, s.status, s.createDate, s.yourSpeed, s.id, s.updateDate,
                                 s.deletionDate, s.lastSyncDate);
}
