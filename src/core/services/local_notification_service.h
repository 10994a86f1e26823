#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "base/provider/provider.h"

// System notifications about the connection. The desktop service shows none.
class LocalNotificationService {
public:
    virtual ~LocalNotificationService() = default;

    // The service of this platform.
    static std::shared_ptr<LocalNotificationService> init();

    // Set-up before first use; start-up awaits it.
    virtual QCoro::Task<void> initialize() = 0;
};

// Only start-up can make it; read from any other container it throws UnimplementedError.
inline const Provider<LocalNotificationService> localNotificationProvider{
    "localNotificationProvider", Provider<LocalNotificationService>::Unimplemented{}};
