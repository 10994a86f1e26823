#pragma once

#include <memory>

#include "base/provider/provider.h"

// Whether the fast-servers dialog is scheduled or open. It lets the dialog open once per result of
// the best-server search: set when the dialog is scheduled, cleared when it closes or a server is
// picked in it, and cleared by the search just before it publishes a new result. The container
// keeps one for its run, so every run (and every test's container) starts with it clear.
struct FastServersDialogShown {
    bool isShown = false;
};

inline const Provider<FastServersDialogShown> fastServersDialogShownProvider{
    "fastServersDialogShownProvider",
    [](ProviderContainer&) { return std::make_shared<FastServersDialogShown>(); }};
