/*
 * Turns a found update into one opened dialog in two steps: onStateChanged marks it as scheduled
 * and waiting, and openWhenFree opens it unless the tutorial runs. While m_waiting stays set, the
 * end of the tutorial leads through openAfterPause to another try.
 */
#include "feature/app_update/ui/app_update_host.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/state/qt_listen.h"
#include "core/services/url_opener.h"
#include "feature/app_update/app_updater_notifier.h"
#include "feature/app_update/ui/app_update_dialog.h"
#include "feature/tutorial/tutorial_sequence.h"

AppUpdateHost::AppUpdateHost(QWidget* context, std::shared_ptr<AppUpdaterNotifier> updater,
                             std::shared_ptr<UrlOpener> opener,
                             std::shared_ptr<TutorialSequence> tutorial, Clock* clock)
    : QObject(context),
      m_context(context),
      m_updater(std::move(updater)),
      m_opener(std::move(opener)),
      m_tutorial(std::move(tutorial)),
      m_clock(clock ? *clock : Clock::system()) {
    if (m_tutorial) {
        listenWhileAlive(this, *m_tutorial, [this](const std::optional<ShowCaseStep>& step) {
            if (!step && m_waiting) {
                spawnGuarded(openAfterPause());
            }
        });
    }
    // Firing at once also catches a check that had finished before this host was created.
    listenWhileAlive(
        this, *m_updater, [this](const AppUpdaterState&) { onStateChanged(); },
        AppUpdaterNotifier::Fire::Immediately);
}

void AppUpdateHost::onStateChanged() {
    const AppUpdaterState& state = m_updater->state();
    // An empty forceUpdate does not count as required, so only an explicit true keeps the dialog
    // from being offered.
    if (!state.newUpdate || state.forceUpdate == true || m_updater->isDialogScheduled() ||
        !m_updater->isShownDialog()) {
        return;
    }
    // Marked before the timer fires, so another state change in between cannot schedule a second
    // dialog.
    m_updater->markDialogScheduled();
    m_waiting = true;
    QTimer::singleShot(0, this, &AppUpdateHost::openWhenFree);
}

void AppUpdateHost::openWhenFree() {
    // A running tutorial calls again when it ends.
    if (!m_waiting || (m_tutorial && m_tutorial->isRunning())) {
        return;
    }
    // Cleared before opening, so a later call, such as from a second pause still running, returns
    // above.
    m_waiting = false;
    spawnGuarded(AppUpdateDialog::openDialog(m_context, m_updater, m_opener));
}

QCoro::Task<void> AppUpdateHost::openAfterPause() {
    // Members are used only when the sleep reports true, as the host may go meanwhile.
    // openWhenFree then looks at the tutorial again, in case it has restarted.
    const bool alive = co_await m_clock.sleepFor(handOverPause, QPointer<QObject>(this));
    if (alive) {
        openWhenFree();
    }
}
