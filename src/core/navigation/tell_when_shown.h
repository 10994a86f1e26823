#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>
#include <QString>

#include "base/async/clock.h"
#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"

class AppLocalizations;

// Shows a snack bar once the window's snack-bar host is there: work at start-up can fail before
// it is. The notice waits for the host a while (a minute) and is otherwise left to the log.
QCoro::Task<void> tellWhenShown(std::shared_ptr<GlobalKey<Messenger>> messenger, Clock& clock,
                                std::function<QString(const AppLocalizations&)> text);
