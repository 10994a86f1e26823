/*
 * Converts the core's traffic record to and from JSON and to a log text. Only the id is required;
 * the other fields may be absent and then stay without a value.
 */
#include "shared_channel/statistic.h"

#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"

Statistic Statistic::fromJson(const Json& json) {
    // The values are matched to the fields by position, so they must keep the order of the
    // declaration: the four figures share one type, and swapping two would compile and silently
    // exchange them.
    return Statistic{
        StrictJson::requireString(json, "id"),
        StrictJson::optionalString(json, "serverName"),
        StrictJson::optionalNumberAsInt(json, "currentDownLink"),
        StrictJson::optionalNumberAsInt(json, "currentUpLink"),
        StrictJson::optionalNumberAsInt(json, "totalDownLink"),
        StrictJson::optionalNumberAsInt(json, "totalUpLink"),
        UtcDateJsonConverter::optional(json, "dateTime"),
    };
}

Json Statistic::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    // A field without a value is written as null, so the key itself is present in each object.
    json["serverName"] = jsonOrNull(serverName);
    json["currentDownLink"] = jsonOrNull(currentDownLink);
    json["currentUpLink"] = jsonOrNull(currentUpLink);
    json["totalDownLink"] = jsonOrNull(totalDownLink);
    json["totalUpLink"] = jsonOrNull(totalUpLink);
    json["dateTime"] = UtcDateJsonConverter::toJson(dateTime);
    return json;
}

std::string Statistic::toString() const {
    return RecordText("Statistic")
        .field("id", id)
        .field("serverName", serverName)
        .field("currentDownLink", currentDownLink)
        .field("currentUpLink", currentUpLink)
        .field("totalDownLink", totalDownLink)
        .field("totalUpLink", totalUpLink)
        .field("dateTime", dateTime)
        .str();
}
