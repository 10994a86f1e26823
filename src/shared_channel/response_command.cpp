/*
 * Converts the core's answer between JSON and the record; the type travels as its enum name, so
 * renaming a member changes the wire format.
 */
#include "shared_channel/response_command.h"

#include "base/errors/errors.h"
#include "core/model/record_text.h"

ResponseCommand ResponseCommand::fromJson(const Json& json) {
    auto id = StrictJson::requireString(json, "id");
    const auto type = enumFromName<ResponseCommandType>(StrictJson::requireString(json, "type"));
    // The name "unknown" is a member too and decodes normally; only a text outside the enum, such
    // as "ping", throws.
    if (!type) {
        throw FormatError("Key \"type\" is not a known response type");
    }
    return ResponseCommand{std::move(id), *type, StrictJson::requireString(json, "result")};
}

Json ResponseCommand::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["type"] = std::string(enumName(type));
    json["result"] = result;
    return json;
}

std::string ResponseCommand::toString() const {
    return RecordText("ResponseCommand")
        .field("id", id)
        .field("type", type)
        .field("result", result)
        .str();
}
