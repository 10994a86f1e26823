#include "core/repository/database/record_rows.h"

#include "base/json/strict_json.h"

Vpn readVpn(const RowReader& row) {
    return {
        .ip = row.text("ip"),
        .port = row.integer("port"),
        .country = row.text("country"),
        .config = row.text("config"),
        .createDate = row.seconds("create_date"),
        .url = row.text("url"),
        .city = row.optionalText("city"),
        .id = row.text("id"),
        .owner = row.optionalText("owner"),
        .remark = row.optionalText("remark"),
        .subscription = row.optionalText("subscription"),
        .details = row.optionalText("details"),
        .protocol = row.enumeration<VPNProtocol>("protocol"),
        .updateDate = row.milliseconds("update_date"),
        .deletionDate = row.optionalMilliseconds("deletion_date"),
        .isPublic = row.flag("public"),
        .lastSyncDate = row.optionalMilliseconds("last_sync_date"),
    };
}

VpnStatus readVpnStatus(const RowReader& row) {
    return {
        .speed = row.real("speed"),
        .status = row.flag("status"),
        .createDate = row.seconds("create_date"),
        .yourSpeed = row.optionalReal("your_speed"),
        .id = row.text("id"),
        .updateDate = row.milliseconds("update_date"),
        .deletionDate = row.optionalMilliseconds("deletion_date"),
        .lastSyncDate = row.optionalMilliseconds("last_sync_date"),
    };
}

VpnTestSpeed readVpnTestSpeed(const RowReader& row) {
    return {
        .ip = row.text("ip"),
        .port = row.integer("port"),
        .createDate = row.seconds("create_date"),
        .id = row.text("id"),
        .telnet = row.flag("telnet"),
        .google204 = row.flag("google204"),
        .siteChecker = row.flag("site_checker"),
        .downloadFile = row.flag("download_file"),
        .error = row.optionalText("error"),
        .updateDate = row.milliseconds("update_date"),
        .deletionDate = row.optionalMilliseconds("deletion_date"),
        .lastSyncDate = row.optionalMilliseconds("last_sync_date"),
    };
}

Model::Subscription readSubscription(const RowReader& row) {
    return {
        .url = row.text("url"),
        .createDate = row.seconds("create_date"),
        .id = row.text("id"),
        .updateDate = row.milliseconds("update_date"),
        .deletionDate = row.optionalMilliseconds("deletion_date"),
        .remark = row.optionalText("remark"),
        .manuallyUpdate = row.flag("manually_update"),
        .automaticallyUpdate = row.flag("automatically_update"),
        .isSpeedChecked = row.flag("is_speed_checked"),
        .lastSyncDate = row.optionalMilliseconds("last_sync_date"),
    };
}

Domain readDomain(const RowReader& row) {
    return {
        .domainName = row.text("domain_name"),
        .status = row.flag("status"),
        .createDate = row.seconds("create_date"),
        .preliminary = row.flag("preliminary"),
        .id = row.text("id"),
        .updateDate = row.milliseconds("update_date"),
    };
}

RoutingRule readRoutingRule(const RowReader& row) {
    return {
        .type = row.enumeration<RuleType>("type"),
        .value = row.text("value"),
        .status = row.flag("status"),
        .createDate = row.seconds("create_date"),
        .id = row.text("id"),
        .updateDate = row.milliseconds("update_date"),
    };
}

GeoDat readGeoDat(const RowReader& row) {
    return {
        .geoType = row.enumeration<GeoType>("geo_type"),
        .countryType = row.text("country_type"),
        .remarks = row.optionalText("remarks"),
        .value = stringListFromSql(row.text("value")),
        .createDate = row.seconds("create_date"),
        .id = row.text("id"),
        .updateDate = row.milliseconds("update_date"),
    };
}

std::vector<std::string> stringListFromSql(std::string_view text) {
    const Json list = Json::parse(text, nullptr, false);
    std::vector<std::string> entries;
    if (!list.is_array()) {
        return entries;
    }
    for (const auto& element : list) {
        entries.push_back(element.is_string() ? element.get<std::string>() : element.dump());
    }
    return entries;
}
