#pragma once

#include <memory>
#include <set>
#include <string>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"

// The servers whose own test (a row's Test action) is under way, by id, so that their rows can
// show that they are being tested until the answer arrives.
class ServerTestsRunning final : public StateNotifier<std::set<std::string>> {
public:
    ServerTestsRunning() : StateNotifier({}) {}

    void begin(const std::string& id);
    void end(const std::string& id);
    bool contains(const std::string& id) const { return state().contains(id); }
};

inline const Provider<ServerTestsRunning> serverTestsRunningProvider{
    "serverTestsRunningProvider",
    [](ProviderContainer&) { return std::make_shared<ServerTestsRunning>(); }};
