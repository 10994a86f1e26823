#pragma once

#include <optional>
#include <string>

#include "shared_channel/server_problem.h"

// What the core host did about a lost connection with automatic switching: it moved from the lost
// server to another one, or found none that answered (`to` empty), and what was wrong with the lost
// one. The value of the serverSwitch variable, as a JSON object {"from": id, "to": id, "problem":
// name}; a host that names no problem (or one this version does not know) reads as silent.
struct ServerSwitch {
    std::string from;
    std::string to;
    ServerProblem problem = ServerProblem::silent;

    bool foundNone() const { return to.empty(); }
    std::string toText() const;
    // Nothing when the text is no such object.
    static std::optional<ServerSwitch> fromText(const std::string& text);

    bool operator==(const ServerSwitch&) const = default;
};
