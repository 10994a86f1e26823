/*
 * Converts between JSON and base64 text, with `encode` built on `encodeText` and `decodeObject` on
 * `decodeText`, so that the UTF-8 check comes before parsing.
 */
#include "shared_channel/encoded_json.h"

#include "base/text/base64.h"
#include "core/utils/utf8.h"

namespace EncodedJson {

std::string encode(const Json& value) {
    return encodeText(value.dump());
}

std::string encodeText(std::string_view text) {
    return Base64::encode(text);
}

std::string decodeText(std::string_view base64) {
    auto decoded = Base64::decode(base64);
    requireUtf8(decoded, "Payload");
    return decoded;
}

Json decodeObject(std::string_view base64) {
    return StrictJson::parseObject(decodeText(base64));
}

}  // namespace EncodedJson
