#include "core/model/vpn.h"

#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"
#include "core/model/value_hash.h"

using namespace StrictJson;
using WhenAbsent = ColumnMap::WhenAbsent;

Vpn Vpn::fromJson(const Json& o) {
    const std::optional<std::string> protocolName = optionalString(o, "protocol");
    return Vpn{
        .ip = requireString(o, "ip"),
        .port = requireNumberAsInt(o, "port"),
        .country = requireString(o, "country"),
        .config = requireString(o, "config"),
        .createDate = UtcDateJsonConverter::require(o, "createDate"),
        .url = optionalString(o, "url").value_or(""),
        .city = optionalString(o, "city"),
        .id = optionalString(o, "id"),
        .owner = optionalString(o, "owner"),
        .remark = optionalString(o, "remark"),
        .subscription = optionalString(o, "subscription"),
        .details = optionalString(o, "details"),
        .protocol =
            protocolName ? requireEnumFromName<VPNProtocol>(*protocolName) : VPNProtocol::none,
        .updateDate = UtcDateJsonConverter::optional(o, "updateDate"),
        .deletionDate = UtcDateJsonConverter::optional(o, "deletionDate"),
        .isPublic = optionalBool(o, "public").value_or(true),
    };
}

Json Vpn::toJson() const {
    Json o = Json::object();
    o["ip"] = ip;
    o["port"] = port;
    o["country"] = country;
    o["config"] = config;
    o["createDate"] = UtcDateJsonConverter::toJson(createDate);
    o["url"] = url;
    o["city"] = jsonOrNull(city);
    o["id"] = jsonOrNull(id);
    o["owner"] = jsonOrNull(owner);
    o["remark"] = jsonOrNull(remark);
    o["subscription"] = jsonOrNull(subscription);
    o["details"] = jsonOrNull(details);
    o["protocol"] = enumName(protocol);
    o["updateDate"] = UtcDateJsonConverter::toJson(updateDate);
    o["deletionDate"] = UtcDateJsonConverter::toJson(deletionDate);
    o["public"] = isPublic;
    return o;
}

ColumnMap Vpn::toColumns() const {
    ColumnMap columns;
    columns.add("ip", ip)
        .add("port", port)
        .add("country", country)
        .add("config", config)
        .addSeconds("create_date", createDate)
        .add("url", url)
        .add("city", city)
        .add("id", id, WhenAbsent::leaveOut)
        .add("owner", owner)
        .add("remark", remark)
        .add("subscription", subscription)
        .add("details", details)
        .add("protocol", enumName(protocol))
        .addMilliseconds("update_date", updateDate, WhenAbsent::leaveOut)
        .addMilliseconds("deletion_date", deletionDate)
        .add("public", isPublic)
        .addMilliseconds("last_sync_date", lastSyncDate);
    return columns;
}

Vpn Vpn::copyWith(Changes c) const {
    Vpn copy = *this;
    std::move(c.ip).applyTo(copy.ip);
    std::move(c.port).applyTo(copy.port);
    std::move(c.country).applyTo(copy.country);
    std::move(c.config).applyTo(copy.config);
    std::move(c.createDate).applyTo(copy.createDate);
    std::move(c.url).applyTo(copy.url);
    std::move(c.city).applyTo(copy.city);
    std::move(c.id).applyTo(copy.id);
    std::move(c.owner).applyTo(copy.owner);
    std::move(c.remark).applyTo(copy.remark);
    std::move(c.subscription).applyTo(copy.subscription);
    std::move(c.details).applyTo(copy.details);
    std::move(c.protocol).applyTo(copy.protocol);
    std::move(c.updateDate).applyTo(copy.updateDate);
    std::move(c.deletionDate).applyTo(copy.deletionDate);
    std::move(c.isPublic).applyTo(copy.isPublic);
    std::move(c.lastSyncDate).applyTo(copy.lastSyncDate);
    return copy;
}

SpecificationMap Vpn::vpnSpecification() const {
    return SpecificationMap::fromJsonText(config);
}

std::string Vpn::toString() const {
    return RecordText("Vpn")
        .field("ip", ip)
        .field("port", port)
        .field("country", country)
        .hidden("config", config)
        .field("createDate", createDate)
        .hidden("url", url)
        .field("city", city)
        .field("id", id)
        .field("owner", owner)
        .field("remark", remark)
        .field("subscription", subscription)
        .hidden("details", details.value_or(""))
        .field("protocol", protocol)
        .field("updateDate", updateDate)
        .field("deletionDate", deletionDate)
        .field("public", isPublic)
        .field("lastSyncDate", lastSyncDate)
        .str();
}

std::size_t std::hash<Vpn>::operator()(const Vpn& v) const noexcept {
    return hashFields<Vpn>(v.ip, v.port, v.country, v.config, v.createDate, v.url, v.city, v.id,
                           v.owner, v.remark, v.subscription, v.details, v.protocol, v.updateDate,
                           v.deletionDate, v.isPublic, v.lastSyncDate);
}
