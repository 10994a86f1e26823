#pragma once

#include <optional>
#include <string>

// What the core host did about a lost connection with automatic switching: it moved from the lost
// server to another one, or found none that answered (`to` empty). The value of the serverSwitch
// variable, as a JSON object {"from": id, "to": id}.
struct ServerSwitch {
    std::string from;
    std::string to;

    bool foundNone() const { return to.empty(); }
    std::string toText() const;
    // Nothing when the text is no such object.
    static std::optional<ServerSwitch> fromText(const std::string& text);

    bool operator==(const ServerSwitch&) const = default;
};
