#include "core/repository/database/record_rows.h"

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
