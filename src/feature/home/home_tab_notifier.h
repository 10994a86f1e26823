#pragma once

#include <memory>

#include "base/provider/provider.h"
#include "base/state/state_notifier.h"

// The tabs of the home screen.
enum class HomeTab { main, servers, profile };

// The selected tab of the home screen; others select one (the login link the profile, the tray's
// connect item without servers the servers).
class HomeTabNotifier final : public StateNotifier<HomeTab> {
public:
    HomeTabNotifier() : StateNotifier<HomeTab>(HomeTab::main) {}

    void select(HomeTab tab) { setState(tab); }
};

inline const Provider<HomeTabNotifier> homeTabProvider{
    "homeTabProvider", [](ProviderContainer&) { return std::make_shared<HomeTabNotifier>(); }};
