#pragma once

#include <memory>

#include <QWidget>

#include "base/state/subscription.h"
#include "view/router/route.h"

class DebugLogFileRepositoryNotifier;
class ProviderContainer;
class QPushButton;
class QStringListModel;
class ShareService;

// "Log Viewer": the lines of one log file as its notifier reads them, following every reading,
// with a clear and a share action in the bar.
class LogFilePage final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/debug/core-log";
    // The viewer of the core's log, "core.log" in the log folder.
    static Route getRoute(ProviderContainer& container);

    LogFilePage(std::shared_ptr<DebugLogFileRepositoryNotifier> notifier, ShareService& share,
                QWidget* parent = nullptr);
    ~LogFilePage() override;
    Q_DISABLE_COPY_MOVE(LogFilePage)

    QPushButton* clearButton() const { return m_clear; }
    QPushButton* shareButton() const { return m_share; }
    QStringList shownLines() const;

Q_SIGNALS:
    void backClicked();

private:
    void onLinesChanged();

    std::shared_ptr<DebugLogFileRepositoryNotifier> m_notifier;
    ShareService& m_shareService;
    QStringListModel* m_lines;
    QPushButton* m_clear;
    QPushButton* m_share;
    Subscription m_subscription;
};
