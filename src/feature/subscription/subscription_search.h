#pragma once

#include <memory>
#include <string>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"

// The search of the subscription list: its text and whether the field is shown. It lives for the
// run, so both survive leaving the screen.
struct SubscriptionSearch {
    std::string term;
    bool shown = false;

    bool operator==(const SubscriptionSearch&) const = default;
};

class SubscriptionSearchNotifier final : public StateNotifier<SubscriptionSearch> {
public:
    SubscriptionSearchNotifier() : StateNotifier(SubscriptionSearch{}) {}

    // Sets the text and shows the search.
    void setTerm(std::string term) { setState({std::move(term), true}); }
    // Empties the text and shows the search.
    void resetTerm() { setState({std::string(), true}); }
    void setDisplayed(bool shown) { setState({state().term, shown}); }
};

inline const Provider<SubscriptionSearchNotifier> subscriptionSearchProvider{
    "subscriptionSearchProvider",
    [](ProviderContainer&) { return std::make_shared<SubscriptionSearchNotifier>(); }};
