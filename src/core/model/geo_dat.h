#pragma once

// One geo category imported from the data files: its file, its code as the file holds it, a display
// name, and its entries ("1.2.3.0/24" for an address range, "Full:example.com" for a domain rule).
// Row type of the geo-data table.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json/strict_json.h"
#include "core/model/column_map.h"
#include "core/model/date_time.h"
#include "core/model/field_change.h"
#include "core/model/geo_type.h"
#include "core/model/stored_record.h"

namespace xray::app::router {
class CIDR;
class Domain;
class GeoIP;
class GeoSite;
}  // namespace xray::app::router

// The fields of GeoDat, in the order of its JSON, columns, text form and hash:
// X(member, type, initial value, name, column, options); see core/model/stored_record.h.
#define SKARNELIO_GEO_DAT_FIELDS(X)                                                 \
    X(geoType, GeoType, GeoType::ip, "geoType", "geo_type", Stored::plain)          \
    /* the category code, case unchanged */                                         \
    X(countryType, std::string, {}, "countryType", "country_type", Stored::plain)   \
    /* display name; a domain category has none */                                  \
    X(remarks, std::optional<std::string>, {}, "remarks", "remarks", Stored::plain) \
    /* the entries in file order */                                                 \
    X(value, std::vector<std::string>, {}, "value", "value", Stored::plain)         \
    X(createDate, DateTime, {}, "createDate", "create_date", Stored::plain)         \
    X(id, std::optional<std::string>, {}, "id", "id", Stored::tableDefault)         \
    X(updateDate, std::optional<DateTime>, {}, "updateDate", "update_date", Stored::tableDefault)

struct GeoDat {
    SKARNELIO_GEO_DAT_FIELDS(SKARNELIO_STORED_MEMBER)
    SKARNELIO_STORED_RECORD(GeoDat, SKARNELIO_GEO_DAT_FIELDS)

    struct Changes {
        FieldChange<std::optional<std::string>> remarks;
        FieldChange<std::optional<DateTime>> updateDate;
    };

    // An IP category: one entry per range, the address in its usual text form, "/" and the prefix.
    // FormatError for a range whose address is neither 4 nor 16 bytes.
    static GeoDat fromGeoIp(const xray::app::router::GeoIP& entry,
                            std::optional<std::string> remarks, DateTime createDate);
    // A domain category: one entry per rule, the name of its type, ":" and its value.
    static GeoDat fromGeoSite(const xray::app::router::GeoSite& entry, DateTime createDate);
    // "203.0.113.0/24", "2001:db8::/32".
    static std::string cidrText(const xray::app::router::CIDR& cidr);
    // "Domain:example.org"; a type number the format does not know reads as "Plain".
    static std::string domainRuleText(const xray::app::router::Domain& domain);

    Json toJson() const;
    // Leaves out an absent id and update date; the table's deletion and sync dates never appear.
    ColumnMap toColumns() const;
    // Only the display name and the update date change; everything else is kept.
    GeoDat copyWith(Changes changes) const;
    std::string toString() const;

    bool operator==(const GeoDat&) const = default;
};

template <>
struct std::hash<GeoDat> {
    std::size_t operator()(const GeoDat& geoDat) const noexcept;
};
