// Arbitrary bytes as outside JSON. Over a limit is our typed error; within them the value must be
// what the library's own reader makes of the text, the members read without the whole value must
// be that value's, and our writer must write what the library writes, for the flat map of a
// stored specification as for any nested value.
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

// The members as tryParseMembers gives them, or nothing where it gives none (no JSON, no object,
// over a limit).
std::optional<BoundedJson::Members> membersOrNothing(std::string_view text) {
    try {
        return BoundedJson::tryParseMembers(text);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

// The members read through the whole value, each as the text of a specification map's value.
BoundedJson::Members membersOf(const Json& object) {
    BoundedJson::Members members;
    for (const auto& [key, entry] : object.items()) {
        members.emplace_back(key, SpecificationMap::valueText(entry));
    }
    return members;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The member reader (with its quick way for flat objects) must agree with the whole value.
    const std::optional<BoundedJson::Members> members = membersOrNothing(text);
    std::optional<Json> value;
    try {
        value = BoundedJson::tryParse(text);
    } catch (const FormatError&) {
        if (members) {
            std::abort();
        }
        return 0;
    }
    const bool isObject = value && value->is_object();
    if (members.has_value() != isObject || (isObject && *members != membersOf(*value))) {
        std::abort();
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
