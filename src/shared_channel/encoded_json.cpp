#include "shared_channel/encoded_json.h"

#include <QByteArray>
#include <QStringDecoder>

#include "base/errors/errors.h"
#include "core/utils/base64.h"

namespace EncodedJson {

std::string encode(const Json& value) {
    return encodeText(value.dump());
}

std::string encodeText(std::string_view text) {
    return Base64::encode(text);
}

std::string decodeText(std::string_view base64) {
    auto decoded = Base64::decode(base64);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString checked =
        utf8(QByteArrayView(decoded.data(), qsizetype(decoded.size())));
    if (utf8.hasError()) {
        throw FormatError("Payload is not valid UTF-8");
    }
    return decoded;
}

Json decodeObject(std::string_view base64) {
    return StrictJson::parseObject(decodeText(base64));
}

}  // namespace EncodedJson
