/*
 * Copies the list state with some of its fields changed, and writes it out as text.
 */
#include "feature/personal_servers/personal_vpns_state.h"

#include "core/model/record_text.h"

// Works on a full copy, so a field that the caller leaves out of the changes keeps its present
// value.
PersonalVPNsState PersonalVPNsState::copyWith(Changes c) const {
    PersonalVPNsState copy = *this;
    std::move(c.vpns).applyTo(copy.vpns);
    std::move(c.currentBatch).applyTo(copy.currentBatch);
    std::move(c.searchTerm).applyTo(copy.searchTerm);
    std::move(c.loading).applyTo(copy.loading);
    std::move(c.subscription).applyTo(copy.subscription);
    return copy;
}

std::string PersonalVPNsState::toString() const {
    return RecordText("PersonalVPNsState")
        .field("vpns", vpns.size())
        .field("currentBatch", currentBatch)
        .field("searchTerm", searchTerm)
        .field("loading", loading)
        .field("subscription", subscription)
        .str();
}
