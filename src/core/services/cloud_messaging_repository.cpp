/*
 * Ties the messaging interface's factory to the desktop implementation, a new one per call.
 */
#include "core/services/cloud_messaging_repository.h"

#include "core/services/desktop_messaging_repository.h"

std::shared_ptr<CloudMessagingRepository> CloudMessagingRepository::init() {
    return std::make_shared<DesktopMessagingRepository>();
}
