#pragma once

#include <memory>

#include <qcoro/qcorotask.h>
#include <QString>

#include "base/async/clock.h"
#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"

// Tells the user, once, in the window that the database file could not be read and under which
// name it was kept. The database opens at its first statement, which may come before the window's
// snack-bar host is there: the notice waits for the host a while (a minute) and is otherwise
// left to the log, where the database has written it already.
QCoro::Task<void> tellDatabaseFileKept(std::shared_ptr<GlobalKey<Messenger>> messenger,
                                       Clock& clock, QString keptFileName);
