/*
 * Turns a measurement into encoded JSON and back; both numbers must be read before a result is
 * made, so a text with a good "size" but no "delay" gives -1 for both.
 */
#include "shared_channel/measurement_result.h"

#include "base/errors/errors.h"
#include "shared_channel/encoded_json.h"

MeasurementResult MeasurementResult::fromEncodedString(std::string_view text) {
    try {
        const Json json = EncodedJson::decodeObject(text);
        return MeasurementResult{StrictJson::requireNumberAsInt(json, "size"),
                                 StrictJson::requireNumberAsInt(json, "delay")};
    } catch (const AppError&) {
        return failed();
    }
}

Json MeasurementResult::toJson() const {
    Json json = Json::object();
    json["size"] = size;
    json["delay"] = delay;
    return json;
}

std::string MeasurementResult::toEncodedString() const {
    return EncodedJson::encode(toJson());
}
