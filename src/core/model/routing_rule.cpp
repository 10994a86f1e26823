#include "core/model/routing_rule.h"

#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"
#include "core/model/value_hash.h"

using WhenAbsent = ColumnMap::WhenAbsent;

Json RoutingRule::toJson() const {
    Json o = Json::object();
    o["type"] = enumName(type);
    o["value"] = value;
    o["status"] = status;
    o["createDate"] = UtcDateJsonConverter::toJson(createDate);
    o["id"] = jsonOrNull(id);
    o["updateDate"] = UtcDateJsonConverter::toJson(updateDate);
    return o;
}

ColumnMap RoutingRule::toColumns() const {
    ColumnMap columns;
    columns.add("type", enumName(type))
        .add("value", value)
        .add("status", status)
        .addSeconds("create_date", createDate)
        .add("id", id, WhenAbsent::leaveOut)
        .addMilliseconds("update_date", updateDate, WhenAbsent::leaveOut);
    return columns;
}

std::string RoutingRule::toString() const {
    return RecordText("RoutingRule")
        .field("type", type)
        .field("value", value)
        .field("status", status)
        .field("createDate", createDate)
        .field("id", id)
        .field("updateDate", updateDate)
        .str();
}

std::size_t std::hash<RoutingRule>::operator()(const RoutingRule& r) const noexcept {
    return hashFields<RoutingRule>(r.type, r.value, r.status, r.createDate, r.id, r.updateDate);
}
