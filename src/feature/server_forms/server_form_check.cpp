/*
 * Checks a filled server form and lists each refused field with its problem. The entry point
 * visits the form variant, returns an empty list for the two kinds without checks, and hands the
 * others to one template that picks its checks at compile time. Problems are collected, not
 * thrown, so one pass reports them all in the order the checks stand. The exception type carries
 * such a list and names its fields in the error text.
 */
#include "feature/server_forms/server_form_check.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/text/base64.h"
#include "core/utils/integer_text.h"
#include "core/utils/uuid_text.h"

namespace {

bool blank(std::string_view text) {
    // An empty range satisfies all_of, so an empty text counts as blank too.
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

bool isPort(const std::string& text) {
    const std::optional<int> port = parseDecimalInt(text);
    // The parse result is tested first, so text that gives no number is refused without reading an
    // absent value: "65535" passes, "0" and "65536" do not.
    return port && *port >= 1 && *port <= 65535;
}

bool isKey(std::string_view text) {
    const std::optional<std::string> bytes = Base64::tryDecode(text);
    // The length is that of the decoded bytes, not of the text: 32 bytes are 44 Base64 characters
    // with padding.
    return bytes && bytes->size() == 32;
}

// The builder reads an empty or unreadable value as 0; a typed value must be a byte.
bool isReservedByte(const std::string& text) {
    if (text.empty()) {
        return true;
    }
    const std::optional<int> value = parseDecimalInt(text);
    return value && *value >= 0 && *value <= 255;
}

std::string fieldNames(const std::vector<FieldRefusal>& refusals) {
    std::string names;
    for (const FieldRefusal& refusal : refusals) {
        // The separator goes before each name but the first, giving "address, port" for two
        // refusals.
        names += (names.empty() ? "" : ", ") + refusal.field;
    }
    return names;
}

// Address and port are checked in whichever form type has such a member; the other checks go by
// the form's type. A check that does not apply is discarded at compile time, so it may name
// members the type lacks.
template <class Variant>
std::vector<FieldRefusal> refusalsOf(const Variant& s) {
    std::vector<FieldRefusal> found;
    const auto refuse = [&found](const char* field, FieldProblem problem) {
        found.push_back({field, problem});
    };
    if constexpr (requires { s.address; }) {
        if (blank(s.address)) {
            refuse("address", FieldProblem::addressMissing);
        }
    }
    if constexpr (requires { s.port; }) {
        if (!isPort(s.port)) {
            refuse("port", FieldProblem::portOutOfRange);
        }
    }
    if constexpr (std::is_same_v<Variant, VmessFormState> ||
                  std::is_same_v<Variant, VlessFormState>) {
        if (!isUuidText(s.id)) {
            refuse("id", FieldProblem::idNotUuid);
        }
    }
    if constexpr (std::is_same_v<Variant, TrojanFormState> ||
                  std::is_same_v<Variant, ShadowsocksFormState>) {
        if (s.password.empty()) {
            refuse("password", FieldProblem::passwordMissing);
        }
    }
    if constexpr (std::is_same_v<Variant, WireguardFormState>) {
        if (!isKey(s.secretKey)) {
            refuse("secretKey", FieldProblem::keyInvalid);
        }
        if (!isKey(s.publicKey)) {
            refuse("publicKey", FieldProblem::keyInvalid);
        }
        // This key is optional: absent and empty both pass, and only a typed value must decode to
        // 32 bytes.
        if (s.presharedKey && !s.presharedKey->empty() && !isKey(*s.presharedKey)) {
            refuse("presharedKey", FieldProblem::keyInvalid);
        }
        // Each value on its own, so that the form marks only the boxes that are wrong.
        const std::vector<std::string> reserved = s.reserved.value_or(std::vector<std::string>{});
        for (std::size_t i = 0; i < reserved.size(); ++i) {
            if (!isReservedByte(reserved[i])) {
                // The index becomes part of the name: for "1", "300", "" only "reserved1" is
                // refused.
                found.push_back({"reserved" + std::to_string(i), FieldProblem::reservedOutOfRange});
            }
        }
    }
    return found;
}

}  // namespace

// The base is initialised before the member, so the names are read while the list is still whole;
// only then is it moved.
ServerFormRefused::ServerFormRefused(std::vector<FieldRefusal> refusals)
    : ArgumentError("the server form refuses the fields " + fieldNames(refusals)),
      m_refusals(std::move(refusals)) {}

namespace ServerFormCheck {

std::vector<FieldRefusal> refusals(const VpnServerFormState& state) {
    return std::visit(
        [](const auto& variant) -> std::vector<FieldRefusal> {
            using Variant = std::decay_t<decltype(variant)>;
            // The explicit return type lets this branch return {} while the other returns a
            // vector, as std::visit needs one type for all alternatives.
            if constexpr (std::is_same_v<Variant, NoneFormState> ||
                          std::is_same_v<Variant, WarpFormState>) {
                return {};
            } else {
                return refusalsOf(variant);
            }
        },
        state);
}

}  // namespace ServerFormCheck
