#pragma once

#include <vector>

#include "base/provider/provider.h"
#include "base/state/async_value_notifier.h"
#include "core/model/subscription.h"

// Every subscription, oldest first, as the database changes, while the list screen watches it.
extern const Provider<AsyncValueNotifier<std::vector<Model::Subscription>>> subscriptionProvider;
