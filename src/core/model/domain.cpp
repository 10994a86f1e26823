#include "core/model/domain.h"

#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"
#include "core/model/value_hash.h"

using WhenAbsent = ColumnMap::WhenAbsent;

Json Domain::toJson() const {
    Json o = Json::object();
    o["domainName"] = domainName;
    o["status"] = status;
    o["createDate"] = UtcDateJsonConverter::toJson(createDate);
    o["preliminary"] = preliminary;
    o["id"] = jsonOrNull(id);
    o["updateDate"] = UtcDateJsonConverter::toJson(updateDate);
    return o;
}

ColumnMap Domain::toColumns() const {
    ColumnMap columns;
    columns.add("domain_name", domainName)
        .add("status", status)
        .addSeconds("create_date", createDate)
        .add("preliminary", preliminary)
        .add("id", id, WhenAbsent::leaveOut)
        .addMilliseconds("update_date", updateDate, WhenAbsent::leaveOut);
    return columns;
}

std::string Domain::toString() const {
    return RecordText("Domain")
        .field("domainName", domainName)
        .field("status", status)
        .field("createDate", createDate)
        .field("preliminary", preliminary)
        .field("id", id)
        .field("updateDate", updateDate)
        .str();
}

std::size_t std::hash<Domain>::operator()(const Domain& d) const noexcept {
    return hashFields<Domain>(d.domainName, d.status, d.createDate, d.preliminary, d.id,
                              d.updateDate);
}
