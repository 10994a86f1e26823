/*
 * Fills a page with the update's content and offers no way back from it: the back button is
 * hidden, mayPop refuses, and the back keys are swallowed. The three belong together, since each
 * covers a different way to leave.
 */
#include "feature/app_update/ui/app_update_screen.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/provider/provider_container.h"
#include "core/services/url_opener.h"
#include "feature/app_update/app_updater_notifier.h"
#include "feature/app_update/ui/app_update_widget.h"
#include "view/components/screen_app_bar.h"

Route AppUpdateScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    // Holds the container by reference, so it must outlive the route; the providers are read each
    // time a page is built.
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     return new AppUpdateScreen(container.read(appUpdaterNotifierProvider),
                                                container.read(urlOpenerProvider));
                 }};
}

AppUpdateScreen::AppUpdateScreen(std::shared_ptr<AppUpdaterNotifier> updater,
                                 std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QWidget(parent), m_updater(std::move(updater)), m_opener(std::move(opener)) {
    auto* bar = new ScreenAppBar(QStringLiteral("skarnelio"));
    bar->backButton()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    // The content receives the opener by reference, while m_opener shares its ownership.
    layout->addWidget(new AppUpdateWidget(m_updater->state(), *m_opener), 1);
    // Lets the screen itself take the keyboard focus, so key presses can reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

QCoro::Task<bool> AppUpdateScreen::mayPop() {
    co_return false;
}

void AppUpdateScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back ||
        event->matches(QKeySequence::Back)) {
        // Accepting the event stops Qt from passing it on to the parent widget, which could
        // otherwise act on it.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
