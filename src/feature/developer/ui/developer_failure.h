#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"

// Where the failure of a developer entry or tester button ends: the guarded zone (logged and
// reported) and a snack bar with the error, so that none goes unseen and none crosses the event
// loop.
void reportDeveloperFailure(const std::exception_ptr& error,
                            const std::shared_ptr<GlobalKey<Messenger>>& messenger);

// Runs `work`, not awaited, with its failure reported as above.
void spawnDeveloperWork(std::function<QCoro::Task<void>()> work,
                        std::shared_ptr<GlobalKey<Messenger>> messenger);
