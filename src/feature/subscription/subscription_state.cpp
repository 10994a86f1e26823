/*
 * Builds the state's text field by field; the servers go in as their number, so a long page does
 * not swell the text.
 */
#include "feature/subscription/subscription_state.h"

#include "core/model/record_text.h"

std::string SubscriptionState::toString() const {
    return RecordText("SubscriptionState")
        .field("subscription", subscription.toString())
        .field("vpns", vpns.size())
        .field("currentBatch", currentBatch)
        .field("loading", loading)
        .field("updating", updating)
        .field("updatingAll", updatingAll)
        .str();
}
