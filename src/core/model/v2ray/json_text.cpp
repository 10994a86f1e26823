/*
 * Hands string quoting to JsonWriter, so json_text.h need not include json_writer.h.
 */
#include "core/model/v2ray/json_text.h"

#include "base/json/json_writer.h"

namespace V2Ray {

void appendJsonString(std::string& out, std::string_view text) {
    JsonWriter::appendString(out, text);
}

}  // namespace V2Ray
