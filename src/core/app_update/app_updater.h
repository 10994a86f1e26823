#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

#include "base/provider/provider.h"

// The update check of the application: asks the update service whether a newer build exists.
class AppUpdater {
public:
    virtual ~AppUpdater() = default;

    // When a newer build exists, keeps what the update screen shows and calls `onAvailable` with
    // whether the update is required.
    virtual QCoro::Task<void> isUpdateVersionAvailable(
        std::function<void(bool force)> onAvailable) = 0;
};

inline const Provider<AppUpdater> appUpdaterProvider{"appUpdaterProvider",
                                                     Provider<AppUpdater>::Unimplemented{}};
