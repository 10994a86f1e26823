/*
 * Turns parsed protobuf categories into records whose entries are plain text. Both factories walk
 * the entries in file order and pass each one to a text helper, so a malformed address range makes
 * the whole category fail rather than being skipped. The remaining conversions go through the
 * Stored helpers and the field list in the header.
 */
#include "core/model/geo_dat.h"

#include <QHostAddress>

#include "base/errors/errors.h"
#include "base/text/utf16.h"
#include "core/model/geo_data.pb.h"

namespace router = xray::app::router;

GeoDat GeoDat::fromGeoIp(const router::GeoIP& entry, std::optional<std::string> remarks,
                         DateTime createDate) {
    // The id and the update date are not named here and stay empty, so toColumns leaves both to
    // the table.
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
            // char may be signed: without the step through unsigned char, a byte such as 0xCB
            // would be sign-extended and set all the higher bits of the combined address.
            return static_cast<quint32>(static_cast<unsigned char>(bytes[i]));
        };
        address.setAddress(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
    } else if (bytes.size() == 16) {
        // This overload reads exactly 16 bytes from the pointer, which the size test above
        // guarantees.
        address.setAddress(reinterpret_cast<const quint8*>(bytes.data()));
    } else {
        throw FormatError("A geoip range has an address of " + std::to_string(bytes.size()) +
                          " bytes");
    }
    return toStdString(address.toString()) + "/" + std::to_string(cidr.prefix());
}

std::string GeoDat::domainRuleText(const router::Domain& domain) {
    // The starting value covers the Plain type as well as numbers that no case below matches.
    std::string_view type = "Plain";
    switch (domain.type()) {
        case router::Domain::Regex:
            type = "Regex";
            break;
        case router::Domain::RootDomain:
            // The schema's RootDomain is written as "Domain" in the rule text.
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
    return Stored::toJson(*this);
}

ColumnMap GeoDat::toColumns() const {
    return Stored::toColumns(*this);
}

GeoDat GeoDat::copyWith(Changes c) const {
    GeoDat copy = *this;
    // applyTo can be called only on an rvalue, since it moves the new value out; c is this
    // function's own copy, so that is harmless.
    std::move(c.remarks).applyTo(copy.remarks);
    std::move(c.updateDate).applyTo(copy.updateDate);
    return copy;
}

std::string GeoDat::toString() const {
    return Stored::toString(*this);
}

std::size_t std::hash<GeoDat>::operator()(const GeoDat& geoDat) const noexcept {
    return Stored::hash(geoDat);
}
