#pragma once

#include <optional>
#include <string>

#include "shared_channel/server_problem.h"

// What the core host found wrong with the server of a connection it reports lost and does not
// switch away from (switching is off, or nothing to switch to is offered): the value of the
// serverProblem variable, as a JSON object {"id": server id, "problem": name}.
struct ServerProblemReport {
    std::string vpnId;
    ServerProblem problem = ServerProblem::silent;

    std::string toText() const;
    // Nothing when the text is no such object or names a problem this version does not know.
    static std::optional<ServerProblemReport> fromText(const std::string& text);

    bool operator==(const ServerProblemReport&) const = default;
};
