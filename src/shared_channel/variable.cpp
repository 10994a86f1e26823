/*
 * Converts variables to and from the JSON exchanged with the core. One table pairs members with
 * wire names and is searched both ways, by toWireName for sending and by fromJson for reading, so
 * a single row serves both directions.
 */
#include "shared_channel/variable.h"

#include <array>

#include "base/errors/errors.h"
#include "core/model/record_text.h"
#include "core/model/utc_date_json_converter.h"

namespace {

// A new member needs a row here and a larger array size; without the row it would be sent as
// "none" and refused when read.
constexpr std::array<std::pair<VariableName, std::string_view>, 6> wireNames{{
    {VariableName::settings, "settings"},
    {VariableName::currentVPNId, "current_vpn_id"},
    {VariableName::configForSpeedTestAction, "config_for_speed_test_action"},
    // Ours: the core host's switch of a lost connection (ServerSwitch).
    {VariableName::serverSwitch, "server_switch"},
    // Ours: what was wrong with a lost connection's server that the host does not switch away
    // from (ServerProblemReport).
    {VariableName::serverProblem, "server_problem"},
    {VariableName::none, "none"},
}};

}  // namespace

std::string_view toWireName(VariableName name) {
    for (const auto& [member, wire] : wireNames) {
        if (member == name) {
            return wire;
        }
    }
    return "none";
}

Variable Variable::fromJson(const Json& json) {
    const auto wire = StrictJson::requireString(json, "name");
    for (const auto& [member, name] : wireNames) {
        if (name == wire) {
            // The value is required only once the name has matched, so a frame with both faults is
            // reported for its name. The name "none" has a row and decodes like the others.
            return Variable{member, StrictJson::requireString(json, "value"),
                            UtcDateJsonConverter::optional(json, "dateTime")};
        }
    }
    throw FormatError("Key \"name\" is not a known variable name");
}

Json Variable::toJson() const {
    Json json = Json::object();
    json["name"] = std::string(toWireName(name));
    json["value"] = value;
    json["dateTime"] = UtcDateJsonConverter::toJson(dateTime);
    return json;
}

std::string Variable::toString() const {
    // The name appears here as the member name, not the wire name.
    return RecordText("Variable")
        .field("name", name)
        .hidden("value", value)
        .field("dateTime", dateTime)
        .str();
}
