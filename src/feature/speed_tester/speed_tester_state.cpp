/*
 * Derives a new state from an old one plus a set of field changes, and renders a state as text.
 */
#include "feature/speed_tester/speed_tester_state.h"

#include "core/model/record_text.h"

// Starts from a full copy, so a field without a change keeps its value: a change of progress to 40
// leaves started and the result list alone. The changes are taken by value so that a long server
// list can be moved in.
SpeedTesterState SpeedTesterState::copyWith(Changes c) const {
    SpeedTesterState copy = *this;
    std::move(c.started).applyTo(copy.started);
    std::move(c.bestVPNServers).applyTo(copy.bestVPNServers);
    std::move(c.progress).applyTo(copy.progress);
    std::move(c.fastVPNClicked).applyTo(copy.fastVPNClicked);
    std::move(c.startClicked).applyTo(copy.startClicked);
    std::move(c.yourVPNClicked).applyTo(copy.yourVPNClicked);
    std::move(c.testLog).applyTo(copy.testLog);
    return copy;
}

// An unset list stays unset and is not shown as "0 servers", which means a search without results.
std::string SpeedTesterState::toString() const {
    // The servers are counted, not listed: their records carry specifications and links.
    const auto servers =
        bestVPNServers
            ? std::optional<std::string>(std::to_string(bestVPNServers->size()) + " servers")
            : std::nullopt;
    return RecordText("SpeedTesterState")
        .field("started", started)
        .field("bestVPNServers", servers)
        .field("progress", progress)
        .field("fastVPNClicked", fastVPNClicked)
        .field("startClicked", startClicked)
        .field("yourVPNClicked", yourVPNClicked)
        .field("testLog", testLog)
        .str();
}
