// Arbitrary bytes as outside JSON. Over a limit is our typed error; within them the value must be
// what the library's own reader makes of the text, and our writer must write what the library
// writes, for the flat map of a stored specification as for any nested value.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/errors/errors.h"
#include "base/json/bounded_json.h"
#include "base/json/json_writer.h"
#include "core/model/specification_map.h"

namespace {

constexpr std::size_t referenceBytes = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<Json> value;
    try {
        value = BoundedJson::tryParse(text);
    } catch (const FormatError&) {
        return 0;
    }
    // The library's reader checks every new key against all before it, so it is the reference
    // only for texts where that stays fast.
    if (text.size() <= referenceBytes) {
        const Json reference = Json::parse(text, nullptr, false);
        if (reference.is_discarded() != !value || (value && !(reference == *value))) {
            std::abort();
        }
    }
    if (!value) {
        return 0;
    }
    if (JsonWriter::compact(*value) !=
        value->dump(-1, ' ', false, Json::error_handler_t::replace)) {
        std::abort();
    }
    // The reference map is built key by key, so only for objects of a size that stays fast.
    if (value->is_object() && value->size() < 1000) {
        const SpecificationMap map = SpecificationMap::fromJsonObject(*value);
        Json flat = Json::object();
        for (const auto& [key, entry] : map) {
            flat[key] = entry;
        }
        if (map.toJsonText() != flat.dump(-1, ' ', false, Json::error_handler_t::replace)) {
            std::abort();
        }
    }
    return 0;
}
