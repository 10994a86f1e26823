/*
 * Shows a log file's lines in a list that follows the notifier's state. The two bar buttons only
 * ask the notifier to clear or share the file; neither touches the list. The list changes solely
 * through onLinesChanged, which runs once in the constructor and then on the notifier's changes.
 */
#include "feature/developer/ui/log_file_page.h"

#include <QIcon>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>

#include "core/services/share_service.h"
#include "feature/developer/debug_log_file_repository_notifier.h"
#include "feature/developer/ui/developer_route.h"
#include "feature/developer/ui/log_lines_layout.h"
#include "view/components/screen_app_bar.h"

namespace {

// The button shows only an icon, so its name also serves as the accessible name for screen
// readers. It has no parent yet; the caller places it in the bar.
QPushButton* barButton(const QString& name, const QIcon& icon) {
    auto* button = new QPushButton(icon, QString());
    button->setObjectName(name);
    button->setAccessibleName(name);
    button->setProperty("variant", QStringLiteral("text"));
    button->setFlat(true);
    return button;
}

}  // namespace

Route LogFilePage::getRoute(ProviderContainer& container) {
    return developerRoute<LogFilePage>(container, location, [](ProviderContainer& c) {
        return new LogFilePage(c.read(debugLogFileRepositoryProvider("core.log")),
                               *c.read(shareServiceProvider));
    });
}

// The icons come from the desktop theme, or from the widget style where the theme has none.
// Calling style() among the initializers works because the QWidget base is constructed before the
// members.
LogFilePage::LogFilePage(std::shared_ptr<DebugLogFileRepositoryNotifier> notifier,
                         ShareService& share, QWidget* parent)
    : QWidget(parent),
      m_notifier(std::move(notifier)),
      m_shareService(share),
      m_lines(new QStringListModel(this)),
      m_clear(barButton(QStringLiteral("clear"),
                        QIcon::fromTheme(QStringLiteral("edit-delete"),
                                         style()->standardIcon(QStyle::SP_TrashIcon)))),
      m_share(barButton(QStringLiteral("share"),
                        QIcon::fromTheme(QStringLiteral("document-send"),
                                         style()->standardIcon(QStyle::SP_DialogSaveButton)))) {
    auto* appBar = new ScreenAppBar(QStringLiteral("Log Viewer"));
    appBar->addAction(m_clear);
    appBar->addAction(m_share);
    // The core's log reaches 2 MB of one-line entries.
    layOutLogLines(this, appBar, m_lines, true);

    connect(appBar, &ScreenAppBar::backClicked, this, &LogFilePage::backClicked);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_notifier->clear(); });
    connect(m_share, &QPushButton::clicked, this,
            [this] { m_notifier->shareFile(m_shareService); });
    // The direct call below shows the lines the notifier already holds. m_subscription is the last
    // member, so it is destroyed before the notifier pointer and before QWidget deletes the list
    // model that the callback writes to.
    m_subscription = m_notifier->listen([this](const auto&) { onLinesChanged(); });
    onLinesChanged();
}

LogFilePage::~LogFilePage() = default;

QStringList LogFilePage::shownLines() const {
    return m_lines->stringList();
}

// Replaces the whole list, which resets the model, so the view loses its selection on every
// change.
void LogFilePage::onLinesChanged() {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(m_notifier->state().size()));
    for (const std::string& line : m_notifier->state()) {
        lines.append(QString::fromStdString(line));
    }
    m_lines->setStringList(lines);
}
