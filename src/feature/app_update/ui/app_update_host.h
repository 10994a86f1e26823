#pragma once

#include <chrono>
#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

class AppUpdaterNotifier;
class Clock;
class QWidget;
class TutorialSequence;
class UrlOpener;

// Follows the update check over the window of `context` and, when a newer build that is not
// required has been found and the dialog was not closed within the last hour, opens the update
// dialog after the current frame, once per run of the update check. The dialog never shows over
// the tutorial: while `tutorial` runs it waits, and it opens a moment after the tutorial has
// ended, so that the click that ended it does not close the dialog too.
class AppUpdateHost final : public QObject {
    Q_OBJECT

public:
    // How long after the end of the tutorial the waiting dialog opens.
    static constexpr std::chrono::milliseconds handOverPause{500};

    // Without a tutorial the dialog waits for nothing.
    AppUpdateHost(QWidget* context, std::shared_ptr<AppUpdaterNotifier> updater,
                  std::shared_ptr<UrlOpener> opener,
                  std::shared_ptr<TutorialSequence> tutorial = nullptr, Clock* clock = nullptr);
    Q_DISABLE_COPY_MOVE(AppUpdateHost)

private:
    void onStateChanged();
    void openWhenFree();
    QCoro::Task<void> openAfterPause();

    QWidget* m_context;
    std::shared_ptr<AppUpdaterNotifier> m_updater;
    std::shared_ptr<UrlOpener> m_opener;
    std::shared_ptr<TutorialSequence> m_tutorial;
    Clock& m_clock;
    // The dialog is due and not open yet.
    bool m_waiting = false;
};
