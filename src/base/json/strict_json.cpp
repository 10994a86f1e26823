/*
 * Turns JSON values into C++ values or throws. The layers build on each other: find looks a member
 * up, require adds that it must exist, the as functions test and convert a value, and the require
 * and optional functions for each kind combine these. Error messages carry the key or the caller's
 * name for the value, never the value itself.
 */
#include "base/json/strict_json.h"

#include <cmath>
#include <limits>

#include "base/errors/errors.h"
#include "base/json/bounded_json.h"

namespace StrictJson {
namespace {

std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// Being noreturn, it can end asInt and asNumberAsInt without a return statement after it.
[[noreturn]] void wrongKind(std::string_view what, std::string_view expected) {
    throw TypeError(std::string(what) + " is not " + std::string(expected));
}

std::string keyName(std::string_view key) {
    return "Key " + quoted(key);
}

}  // namespace

Json parseObject(std::string_view text) {
    // Text that is no JSON or is over a limit throws FormatError here, before the kind is tested.
    Json value = BoundedJson::parse(text);
    if (!value.is_object()) {
        throw TypeError("JSON text is not an object");
    }
    return value;
}

const Json* find(const Json& object, std::string_view key) {
    // The library's find gives end() for a value that is no object, so without this test a wrong
    // kind would pass for a missing key.
    if (!object.is_object()) {
        wrongKind("JSON value", "an object");
    }
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    // Points into the object, so it holds only while the object lives and is not changed; adding a
    // key can move the members.
    return &*it;
}

const Json& require(const Json& object, std::string_view key) {
    if (const Json* value = find(object, key)) {
        return *value;
    }
    throw FormatError("Missing key " + quoted(key));
}

std::string asString(const Json& value, std::string_view what) {
    if (!value.is_string()) {
        wrongKind(what, "a text");
    }
    return value.get<std::string>();
}

std::int64_t asInt(const Json& value, std::string_view what) {
    // is_number_integer is also true for unsigned numbers, hence the second test. The library's
    // parser stores 5 as unsigned and -5 as signed.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // Above 9223372036854775807 the cast would turn the number negative.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw RangeError(std::string(what) + " is out of range");
        }
        return static_cast<std::int64_t>(u);
    }
    wrongKind(what, "an integer");
}

std::int64_t asNumberAsInt(const Json& value, std::string_view what) {
    if (value.is_number_float()) {
        // Drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3.
        const double d = std::trunc(value.get<double>());
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well. The bounds lie just inside the 64-bit range (about 9.22e18), which keeps the cast
        // defined.
        if (!(d >= -9.2e18 && d <= 9.2e18)) {
            throw RangeError(std::string(what) + " is out of range");
        }
        return static_cast<std::int64_t>(d);
    }
    // Integers skip the way through double, which would round large ones beyond 2^53.
    if (value.is_number()) {
        return asInt(value, what);
    }
    wrongKind(what, "a number");
}

double asDouble(const Json& value, std::string_view what) {
    if (!value.is_number()) {
        wrongKind(what, "a number");
    }
    // Integers are accepted and converted; beyond 2^53 they may be rounded.
    return value.get<double>();
}

bool asBool(const Json& value, std::string_view what) {
    if (!value.is_boolean()) {
        wrongKind(what, "true or false");
    }
    return value.get<bool>();
}

// In this group a missing or null member throws FormatError from require, and a wrong kind throws
// TypeError from the conversion.
std::string requireString(const Json& o, std::string_view key) {
    return asString(require(o, key), keyName(key));
}
std::int64_t requireInt(const Json& o, std::string_view key) {
    return asInt(require(o, key), keyName(key));
}
std::int64_t requireNumberAsInt(const Json& o, std::string_view key) {
    return asNumberAsInt(require(o, key), keyName(key));
}
double requireDouble(const Json& o, std::string_view key) {
    return asDouble(require(o, key), keyName(key));
}
bool requireBool(const Json& o, std::string_view key) {
    return asBool(require(o, key), keyName(key));
}
// The reference points into `o`, which must outlive its use.
const Json& requireObject(const Json& o, std::string_view key) {
    const Json& value = require(o, key);
    if (!value.is_object()) {
        wrongKind(keyName(key), "an object");
    }
    return value;
}
const Json& requireArray(const Json& o, std::string_view key) {
    const Json& value = require(o, key);
    if (!value.is_array()) {
        wrongKind(keyName(key), "a list");
    }
    return value;
}

// In this group just an absent or null member gives nothing; errors of the conversion and a
// non-object `o` still throw.
std::optional<std::string> optionalString(const Json& o, std::string_view key) {
    const Json* v = find(o, key);
    return v ? std::optional(asString(*v, keyName(key))) : std::nullopt;
}
std::optional<std::int64_t> optionalInt(const Json& o, std::string_view key) {
    const Json* v = find(o, key);
    return v ? std::optional(asInt(*v, keyName(key))) : std::nullopt;
}
std::optional<std::int64_t> optionalNumberAsInt(const Json& o, std::string_view key) {
    const Json* v = find(o, key);
    return v ? std::optional(asNumberAsInt(*v, keyName(key))) : std::nullopt;
}
std::optional<double> optionalDouble(const Json& o, std::string_view key) {
    const Json* v = find(o, key);
    return v ? std::optional(asDouble(*v, keyName(key))) : std::nullopt;
}
std::optional<bool> optionalBool(const Json& o, std::string_view key) {
    const Json* v = find(o, key);
    return v ? std::optional(asBool(*v, keyName(key))) : std::nullopt;
}

}  // namespace StrictJson
