/*
 * Packs payloads into JSON envelopes and unpacks them in two stages. `fromJsonString` reads the
 * envelope alone and leaves `data` in base64, so a frame with a broken payload still decodes; the
 * error appears only when `dataToString` or `dataToMap` opens the payload.
 */
#include "shared_channel/message.h"

#include "base/errors/errors.h"
#include "core/model/json_or_null.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"
#include "shared_channel/encoded_json.h"

Message Message::withMapData(const Json& map, const Clock& clock) {
    return Message{MessageType::variable, EncodedJson::encode(map),
                   DateTime::fromClock(clock.now())};
}

Message Message::fromJsonString(std::string_view text) {
    // Tested before parsing, so that an oversized text costs no parsing; exactly 1048576 bytes
    // still pass.
    if (text.size() > maxFrameBytes) {
        return Message{};
    }
    try {
        const Json object = StrictJson::parseObject(text);
        const auto typeName = StrictJson::optionalString(object, "type");
        const auto type = typeName ? enumFromName<MessageType>(*typeName) : std::nullopt;
        // A missing type and an unlisted name both end here. The name "unknown" is itself listed,
        // so such a frame goes on and keeps its data and time.
        if (!type) {
            return Message{};
        }
        return Message{*type, StrictJson::optionalString(object, "data"),
                       UtcDateJsonConverter::optional(object, "dateTime")};
    } catch (const AppError&) {
        return Message{};
    }
}

Json Message::toJson() const {
    Json json = Json::object();
    json["type"] = std::string(enumName(type));
    json["data"] = jsonOrNull(data);
    json["dateTime"] = UtcDateJsonConverter::toJson(dateTime);
    return json;
}

std::string Message::toJsonString() const {
    return toJson().dump();
}

std::string Message::dataToString() const {
    if (!data) {
        throw FormatError("Message has no data");
    }
    return EncodedJson::decodeText(*data);
}

Json Message::dataToMap() const {
    return StrictJson::parseObject(dataToString());
}

std::string Message::toString() const {
    return RecordText("Message")
        .field("type", type)
        .hidden("data", data.value_or(""))
        .field("dateTime", dateTime)
        .str();
}
