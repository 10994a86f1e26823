/*
 * Picks the silent notification service for this platform and makes a new one on each call.
 */
#include "core/services/local_notification_service.h"

#include "core/services/local_notification_temp_service.h"

std::shared_ptr<LocalNotificationService> LocalNotificationService::init() {
    return std::make_shared<LocalNotificationTempService>();
}
