#include "core/model/vpn_test_speed.h"

#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"
#include "core/model/value_hash.h"

using WhenAbsent = ColumnMap::WhenAbsent;

Json VpnTestSpeed::toJson() const {
    Json o = Json::object();
    o["ip"] = ip;
    o["port"] = port;
    o["createDate"] = UtcDateJsonConverter::toJson(createDate);
    o["id"] = jsonOrNull(id);
    o["telnet"] = telnet;
    o["google204"] = google204;
    o["siteChecker"] = siteChecker;
    o["downloadFile"] = downloadFile;
    o["error"] = jsonOrNull(error);
    o["updateDate"] = UtcDateJsonConverter::toJson(updateDate);
    o["deletionDate"] = UtcDateJsonConverter::toJson(deletionDate);
    return o;
}

ColumnMap VpnTestSpeed::toColumns() const {
    ColumnMap columns;
    columns.add("ip", ip)
        .add("port", port)
        .addSeconds("create_date", createDate)
        .add("id", id, WhenAbsent::leaveOut)
        .add("telnet", telnet)
        .add("google204", google204)
        .add("site_checker", siteChecker)
        .add("download_file", downloadFile)
        .add("error", error)
        .addMilliseconds("update_date", updateDate, WhenAbsent::leaveOut)
        .addMilliseconds("deletion_date", deletionDate)
        .addMilliseconds("last_sync_date", lastSyncDate);
    return columns;
}

VpnTestSpeed VpnTestSpeed::copyWith(Changes c) const {
    VpnTestSpeed copy = *this;
    std::move(c.ip).applyTo(copy.ip);
    std::move(c.port).applyTo(copy.port);
    std::move(c.createDate).applyTo(copy.createDate);
    std::move(c.id).applyTo(copy.id);
    std::move(c.telnet).applyTo(copy.telnet);
    std::move(c.google204).applyTo(copy.google204);
    std::move(c.siteChecker).applyTo(copy.siteChecker);
    std::move(c.downloadFile).applyTo(copy.downloadFile);
    std::move(c.error).applyTo(copy.error);
    std::move(c.updateDate).applyTo(copy.updateDate);
    std::move(c.deletionDate).applyTo(copy.deletionDate);
    std::move(c.lastSyncDate).applyTo(copy.lastSyncDate);
    return copy;
}

std::string VpnTestSpeed::toString() const {
    return RecordText("VpnTestSpeed")
        .field("ip", ip)
        .field("port", port)
        .field("createDate", createDate)
        .field("id", id)
        .field("telnet", telnet)
        .field("google204", google204)
        .field("siteChecker", siteChecker)
        .field("downloadFile", downloadFile)
        .field("error", error)
        .field("updateDate", updateDate)
        .field("deletionDate", deletionDate)
        .field("lastSyncDate", lastSyncDate)
        .str();
}

std::size_t std::hash<VpnTestSpeed>::operator()(const VpnTestSpeed& t) const noexcept {
    return hashFields<VpnTestSpeed>(t.ip, t.port, t.createDate, t.id, t.telnet, t.google204,
                                    t.siteChecker, t.downloadFile, t.error, t.updateDate,
                                    t.deletionDate, t.lastSyncDate);
}
