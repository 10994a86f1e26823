#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"

class StartButtonNotifier;

namespace StartPress {

// One press of the start button (or the tray's connect item) from the window `context`, as
// StartButtonNotifier::trigger does it. A press that fails on storage (a full disk, a database
// that refuses the write) is no fault of the program: the window says what failed, in the
// interface's language, and the log has it. Any other failure goes on to the caller.
QCoro::Task<void> run(std::shared_ptr<StartButtonNotifier> notifier, QPointer<QWidget> context,
                      std::function<void()> noServer,
                      std::shared_ptr<GlobalKey<Messenger>> messenger);

}  // namespace StartPress
