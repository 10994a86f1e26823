#pragma once

#include "core/services/local_notification_service.h"

// The desktop's notification service: shows nothing, and every operation completes at once.
class LocalNotificationTempService final : public LocalNotificationService {
public:
    QCoro::Task<void> initialize() override { co_return; }
};
