#include "feature/app_update/ui/app_update_host.h"

#include <QTimer>
#include <QWidget>

#include "base/async/spawn_guarded.h"
#include "base/state/qt_listen.h"
#include "core/services/url_opener.h"
#include "feature/app_update/app_updater_notifier.h"
#include "feature/app_update/ui/app_update_dialog.h"

AppUpdateHost::AppUpdateHost(QWidget* context, std::shared_ptr<AppUpdaterNotifier> updater,
                             std::shared_ptr<UrlOpener> opener)
    : QObject(context),
      m_context(context),
      m_updater(std::move(updater)),
      m_opener(std::move(opener)) {
    listenWhileAlive(
        this, *m_updater, [this](const AppUpdaterState&) { onStateChanged(); },
        AppUpdaterNotifier::Fire::Immediately);
}

void AppUpdateHost::onStateChanged() {
    const AppUpdaterState& state = m_updater->state();
    if (!state.newUpdate || state.forceUpdate == true || m_updater->isDialogScheduled() ||
        !m_updater->isShownDialog()) {
        return;
    }
    m_updater->markDialogScheduled();
    QTimer::singleShot(0, this, [this] {
        spawnGuarded(AppUpdateDialog::openDialog(m_context, m_updater, m_opener));
    });
}
