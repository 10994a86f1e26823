/*
 * Maps an IP lookup result between JSON, text and a hash. JSON uses snake_case keys and the text
 * form the member names, but all three outputs take the fields in the same order.
 */
#include "core/model/ip_info.h"

#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/value_hash.h"

using namespace StrictJson;

IpInfo IpInfo::fromJson(const Json& o) {
    return IpInfo{
        .countryName = optionalString(o, "country_name").value_or(""),
        .countryCode = optionalString(o, "country_code").value_or(""),
        .city = optionalString(o, "city"),
        .ip = requireString(o, "ip"),
        .company = optionalString(o, "company"),
        .isp = optionalString(o, "isp"),
        .timeZone = optionalString(o, "time_zone"),
    };
}

Json IpInfo::toJson() const {
    Json o = Json::object();
    o["country_name"] = countryName;
    o["country_code"] = countryCode;
    // The key is written even when there is no value, so the object has the same seven keys for
    // every record.
    o["city"] = jsonOrNull(city);
    o["ip"] = ip;
    o["company"] = jsonOrNull(company);
    o["isp"] = jsonOrNull(isp);
    o["time_zone"] = jsonOrNull(timeZone);
    return o;
}

std::string IpInfo::toString() const {
    return RecordText("IpInfo")
        .field("countryName", countryName)
        .field("countryCode", countryCode)
        .field("city", city)
        .field("ip", ip)
        .field("company", company)
        .field("isp", isp)
        .field("timeZone", timeZone)
        .str();
}

std::size_t std::hash<IpInfo>::operator()(const IpInfo& i) const noexcept {
    // A field added to the record has to be added by hand here as well as in fromJson, toJson and
    // toString.
    return hashFields<IpInfo>(i.countryName, i.countryCode, i.city, i.ip, i.company, i.isp,
                              i.timeZone);
}
