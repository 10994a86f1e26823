#pragma once

#include <memory>

#include "base/provider/provider.h"
#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation.h"

// The two keys of the run: the router of the application view (code outside any screen navigates
// through it) and its snack-bar host.
inline const Provider<GlobalKey<Navigation>> navigatorKeyProvider{
    "navigatorKeyProvider",
    [](ProviderContainer&) { return std::make_shared<GlobalKey<Navigation>>(); }};

inline const Provider<GlobalKey<Messenger>> scaffoldMessengerKeyProvider{
    "scaffoldMessengerKeyProvider",
    [](ProviderContainer&) { return std::make_shared<GlobalKey<Messenger>>(); }};
