#pragma once

#include <memory>

#include <QObject>

class AppUpdaterNotifier;
class QWidget;
class UrlOpener;

// Follows the update check over the window of `context` and, when a newer build that is not
// required has been found and the dialog was not closed within the last hour, opens the update
// dialog after the current frame, once per run of the update check.
class AppUpdateHost final : public QObject {
    Q_OBJECT

public:
    AppUpdateHost(QWidget* context, std::shared_ptr<AppUpdaterNotifier> updater,
                  std::shared_ptr<UrlOpener> opener);
    Q_DISABLE_COPY_MOVE(AppUpdateHost)

private:
    void onStateChanged();

    QWidget* m_context;
    std::shared_ptr<AppUpdaterNotifier> m_updater;
    std::shared_ptr<UrlOpener> m_opener;
};
