#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/strict_json.h"
#include "core/model/date_time.h"
#include "core/model/enum_names.h"

// The variables exchanged with the core. `none` stands for a frame that is no readable variable
// and is never sent. The wire names differ from the member names (toWireName).
enum class VariableName {
    settings,
    currentVPNId,
    configForSpeedTestAction,
    serverSwitch,
    serverProblem,
    none
};

constexpr EnumDescription<6> describeEnum(VariableName) {
    return {"VariableName",
            {"settings", "currentVPNId", "configForSpeedTestAction", "serverSwitch",
             "serverProblem", "none"}};
}

std::string_view toWireName(VariableName name);

// A named text value sent either way over the web socket.
struct Variable {
    VariableName name = VariableName::none;
    std::string value;
    std::optional<DateTime> dateTime;

    // The placeholder that envelopes of other types map to.
    static Variable placeholder() { return Variable{}; }
    // FormatError/TypeError when "name" or "value" is missing, of another kind, or an unknown name.
    static Variable fromJson(const Json& json);
    Json toJson() const;
    // The value is shown by its length only: it can be a configuration or the settings.
    std::string toString() const;

    friend bool operator==(const Variable&, const Variable&) = default;
};
