#include "core/model/geo_dat.h"

#include <QHostAddress>

#include "base/errors/errors.h"
#include "base/text/utf16.h"
#include "core/model/geo_data.pb.h"
#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"
#include "core/model/value_hash.h"

using WhenAbsent = ColumnMap::WhenAbsent;
namespace router = xray::app::router;

GeoDat GeoDat::fromGeoIp(const router::GeoIP& entry, std::optional<std::string> remarks,
                         DateTime createDate) {
    GeoDat geoDat{.geoType = GeoType::ip,
                  .countryType = entry.country_code(),
                  .remarks = std::move(remarks),
                  .createDate = createDate};
    geoDat.value.reserve(static_cast<std::size_t>(entry.cidr_size()));
    for (const router::CIDR& cidr : entry.cidr()) {
        geoDat.value.push_back(cidrText(cidr));
    }
    return geoDat;
}

GeoDat GeoDat::fromGeoSite(const router::GeoSite& entry, DateTime createDate) {
    GeoDat geoDat{
        .geoType = GeoType::site, .countryType = entry.country_code(), .createDate = createDate};
    geoDat.value.reserve(static_cast<std::size_t>(entry.domain_size()));
    for (const router::Domain& domain : entry.domain()) {
        geoDat.value.push_back(domainRuleText(domain));
    }
    return geoDat;
}

std::string GeoDat::cidrText(const router::CIDR& cidr) {
    const std::string& bytes = cidr.ip();
    QHostAddress address;
    if (bytes.size() == 4) {
        const auto byte = [&](std::size_t i) {
            return static_cast<quint32>(static_cast<unsigned char>(bytes[i]));
        };
        address.setAddress(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
    } else if (bytes.size() == 16) {
        address.setAddress(reinterpret_cast<const quint8*>(bytes.data()));
    } else {
        throw FormatError("A geoip range has an address of " + std::to_string(bytes.size()) +
                          " bytes");
    }
    return toStdString(address.toString()) + "/" + std::to_string(cidr.prefix());
}

std::string GeoDat::domainRuleText(const router::Domain& domain) {
    std::string_view type = "Plain";
    switch (domain.type()) {
        case router::Domain::Regex:
            type = "Regex";
            break;
        case router::Domain::RootDomain:
            type = "Domain";
            break;
        case router::Domain::Full:
            type = "Full";
            break;
        default:
            break;
    }
    return std::string(type) + ":" + domain.value();
}

Json GeoDat::toJson() const {
    Json o = Json::object();
    o["geoType"] = enumName(geoType);
    o["countryType"] = countryType;
    o["remarks"] = jsonOrNull(remarks);
    o["value"] = value;
    o["createDate"] = UtcDateJsonConverter::toJson(createDate);
    o["id"] = jsonOrNull(id);
    o["updateDate"] = UtcDateJsonConverter::toJson(updateDate);
    return o;
}

ColumnMap GeoDat::toColumns() const {
    ColumnMap columns;
    columns.add("geo_type", enumName(geoType))
        .add("country_type", countryType)
        .add("remarks", remarks)
        .add("value", Json(value).dump())
        .addSeconds("create_date", createDate)
        .add("id", id, WhenAbsent::leaveOut)
        .addMilliseconds("update_date", updateDate, WhenAbsent::leaveOut);
    return columns;
}

GeoDat GeoDat::copyWith(Changes c) const {
    GeoDat copy = *this;
    std::move(c.remarks).applyTo(copy.remarks);
    std::move(c.updateDate).applyTo(copy.updateDate);
    return copy;
}

std::string GeoDat::toString() const {
    return RecordText("GeoDat")
        .field("geoType", geoType)
        .field("countryType", countryType)
        .field("remarks", remarks)
        .field("value", value)
        .field("createDate", createDate)
        .field("id", id)
        .field("updateDate", updateDate)
        .str();
}

std::size_t std::hash<GeoDat>::operator()(const GeoDat& g) const noexcept {
    return hashFields<GeoDat>(g.geoType, g.countryType, g.remarks, g.value, g.createDate, g.id,
                              g.updateDate);
}
