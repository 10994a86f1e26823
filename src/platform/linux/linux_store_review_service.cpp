/*
 * Hands the stored URL to the desktop and returns Qt's success flag.
 */
#include "platform/linux/linux_store_review_service.h"

#include <QDesktopServices>

bool LinuxStoreReviewService::openStoreListing() {
    return QDesktopServices::openUrl(m_makerPage);
}
