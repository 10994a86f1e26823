#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "base/state/state_notifier.h"

// Which sections of the settings screen are open, by section key. Kept for the whole run (never
// stored), so a section stays as the user left it across visits.
class AccordionStateNotifier final : public StateNotifier<std::map<std::string, bool>> {
public:
    AccordionStateNotifier() : StateNotifier({}) {}

    bool isOpen(const std::string& key) const {
        const auto it = state().find(key);
        return it != state().end() && it->second;
    }

    // Flips the key's flag (absent counts as closed) and gives the new map.
    std::map<std::string, bool> toggle(const std::string& key) {
        auto next = state();
        next[key] = !isOpen(key);
        setState(next);
        return next;
    }
};

inline const Provider<AccordionStateNotifier> accordionStateProvider{
    "accordionStateProvider",
    [](ProviderContainer&) { return std::make_shared<AccordionStateNotifier>(); }};
