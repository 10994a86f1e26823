/*
 * Runs the window and the tray around a few pieces of shared state. init must come first, since
 * most window methods use m_window unchecked. The tray stays untouched until initTrayManager
 * supplies the texts; from then on state changes flow through updateTrayIcon and
 * updateTrayMenuLabel. A window close and the exit item both end in exitApp, whose m_exiting flag
 * also keeps the window from coming back.
 */
#include "feature/app/ui/desktop_app_manager.h"

#include <qcoro/qcorosignal.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include "base/async/spawn_guarded.h"
#include "base/logging/logger.h"
#include "core/model/enum_names.h"
#include "core/utils/utils.h"
#include "feature/app/ui/desktop_tray_menu.h"
#include "feature/app/ui/startup_failure_view.h"
#include "l10n/app_localizations.h"

namespace {

const Logger& desktopAppManagerLog() {
    return Logger::get("DesktopAppManager");
}

}  // namespace

DesktopAppManager::DesktopAppManager(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)) {
    // A run without a tray is allowed; the menu is then still built and kept, only not handed on.
    if (m_dependencies.tray) {
        m_dependencies.tray->setClickHandler([this](int itemId) { trayMenuItemHandler(itemId); });
    }
}

// Defined here, where QMainWindow is a complete type, as the unique_ptr needs for deletion.
DesktopAppManager::~DesktopAppManager() = default;

QCoro::Task<void> DesktopAppManager::init() {
    m_window = std::make_unique<QMainWindow>();
    m_window->setWindowTitle(QStringLiteral("skarnelio"));
    m_window->setWindowIcon(QIcon(m_dependencies.trayIconPath));
    m_window->installEventFilter(this);
    // The window is the timer's context, so destroying it before the next turn also cancels the
    // show.
    QTimer::singleShot(0, m_window.get(), [this] { showWindow(); });
    co_return;
}

QMainWindow* DesktopAppManager::window() const {
    return m_window.get();
}

void DesktopAppManager::holdWindow() {
    m_windowHeld = true;
}

void DesktopAppManager::releaseWindow() {
    m_windowHeld = false;
    // Set only if the show came due during the hold. After a release before that moment, the timer
    // from init shows the window as usual.
    if (m_showWhenReleased) {
        m_showWhenReleased = false;
        showWindow();
    }
}

void DesktopAppManager::showWindow() {
    if (m_exiting) {
        return;
    }
    if (m_windowHeld) {
        m_showWhenReleased = true;
        return;
    }
    // Back to the normal state first, so that the size and position below apply to a plain window.
    m_window->setWindowState(Qt::WindowNoState);
    m_window->resize(windowWidth, windowHeight);
    if (const QScreen* screen = m_window->screen()) {
        // On an available area of 1920 × 1040 at the origin the window's top left lands at (560,
        // 170). Without a screen the position is left to the window system.
        QRect frame(QPoint(), QSize(windowWidth, windowHeight));
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DesktopAppManager::raiseWindow() {
    // Before its first show the window comes up by itself; while exiting it stays away.
    if (!m_window || m_exiting || !m_window->isVisible()) {
        return;
    }
    // Clears only the minimised bit, so a maximised window comes back maximised.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DesktopAppManager::destroyWindow() {
    m_window.reset();
}

void DesktopAppManager::setRootView(QWidget* view) {
    // The main window takes ownership and deletes the central widget it had before.
    m_window->setCentralWidget(view);
}

void DesktopAppManager::showStartupFailure(const QString& message) {
    // Looked up afresh from the locale, because m_texts is empty until initTrayManager has run.
    const auto texts = lookupAppLocalizations(Utils::localeLanguage());
    m_window->setCentralWidget(
        new StartupFailureView(message, texts->exit(), [this] { spawnGuarded(exitApp()); }));
    // A start that failed may still hold the window, and the message would then stay hidden.
    releaseWindow();
}

QCoro::Task<void> DesktopAppManager::initTrayManager(std::shared_ptr<const AppLocalizations> texts,
                                                     std::function<void()> connectCallback) {
    // The callback and texts are stored before the updates below, which return early while there
    // are no texts.
    m_connectCallback = std::move(connectCallback);
    m_texts = std::move(texts);
    // The texts may be of another language now.
    m_trayStatus.reset();
    updateTrayIcon();
    updateTrayMenuLabel();
    setupTrayMenuListener();
    co_return;
}

void DesktopAppManager::setupTrayMenuListener() {
    // Once for the manager's life: every later call of initTrayManager only changes what the
    // one listener builds.
    if (!m_trayListener.isActive()) {
        m_trayListener = m_dependencies.startButtonState.listen([this](const StartButtonState&) {
            updateTrayIcon();
            updateTrayMenuLabel();
        });
    }
}

void DesktopAppManager::followConnection(
    std::shared_ptr<StateNotifier<VpnConnectorState>> connection) {
    // The same notifier again keeps its running subscription. A null one is accepted too: the icon
    // then follows a default VpnConnectorState.
    if (connection == m_connection) {
        return;
    }
    m_connection = std::move(connection);
    m_connectionListener =
        m_connection ? m_connection->listen([this](const VpnConnectorState&) { updateTrayIcon(); })
                     : Subscription();
    updateTrayIcon();
}

void DesktopAppManager::updateTrayIcon() {
    if (!m_texts || !m_dependencies.tray) {
        return;
    }
    const VpnConnectorState connection = m_connection ? m_connection->state() : VpnConnectorState{};
    const TrayStatus status = trayStatus(m_dependencies.startButtonState.state(), connection);
    QString toolTip = trayToolTip(*m_texts, status, connection);
    // Both must match, since the tooltip can change while the status stays the same.
    if (status == m_trayStatus && toolTip == m_trayToolTip) {
        return;
    }
    m_trayStatus = status;
    m_trayToolTip = toolTip;
    m_dependencies.tray->setIcon(trayIcon(m_dependencies.trayIconPath, status), toolTip);
}

void DesktopAppManager::updateTrayMenuLabel() {
    if (!m_texts) {
        return;
    }
    // The item does what a press of the start button does in that state.
    QString label;
    switch (m_dependencies.startButtonState.state().status) {
        case StartButtonStatus::idle:
            label = m_texts->connect();
            break;
        case StartButtonStatus::connecting:
            label = m_texts->stopConnectingToVPN();
            break;
        case StartButtonStatus::connected:
            label = m_texts->disconnect();
            break;
    }
    // Ids are never reused: the first menu has 1, 2 and 3, the next 4, 5 and 6. A late click on a
    // replaced menu therefore finds no item instead of hitting the wrong one.
    std::vector<TrayMenuItem> menu;
    menu.push_back({TrayMenuItem::Kind::normal, m_nextItemId++,
                    std::string(enumName(DesktopTrayMenu::connect)), label, true});
    menu.push_back({TrayMenuItem::Kind::separator, m_nextItemId++, "", QString(), false});
    menu.push_back({TrayMenuItem::Kind::normal, m_nextItemId++,
                    std::string(enumName(DesktopTrayMenu::exit)), m_texts->exit(), true});
    m_trayMenu = std::move(menu);
    if (m_dependencies.tray) {
        m_dependencies.tray->setMenu(m_trayMenu);
    }
}

void DesktopAppManager::trayMenuItemHandler(int itemId) {
    const auto item = std::find_if(m_trayMenu.begin(), m_trayMenu.end(),
                                   [itemId](const TrayMenuItem& i) { return i.id == itemId; });
    if (item == m_trayMenu.end()) {
        return;
    }
    const auto action = enumFromName<DesktopTrayMenu>(item->key);
    if (!action) {
        return;  // the separator
    }
    switch (*action) {
        case DesktopTrayMenu::exit:
            spawnGuarded(exitApp());
            break;
        // One callback serves all three labels; it is empty until initTrayManager has run.
        case DesktopTrayMenu::connect:
            if (m_connectCallback) {
                m_connectCallback();
            }
            break;
    }
}

QCoro::Task<void> DesktopAppManager::exitApp() {
    if (m_exiting) {
        co_return;
    }
    // Set before the first suspension, so a second request arriving during the reset returns at
    // once. It is never cleared.
    m_exiting = true;
    if (m_window) {
        m_window->hide();
    }
    co_await resetSystemSettingsWithinBound();
    if (m_dependencies.quit) {
        m_dependencies.quit(0);
    } else {
        QCoreApplication::exit(0);
    }
}

QCoro::Task<void> DesktopAppManager::resetSystemSettings() {
    if (!m_dependencies.resetSystemSettings) {
        co_return;
    }
    // Has no time limit and catches nothing, so a failure reaches whoever awaits this task.
    auto resetting = m_dependencies.resetSystemSettings();
    co_await std::move(resetting);
}

QCoro::Task<void> DesktopAppManager::resetSystemSettingsWithinBound() {
    if (!m_dependencies.resetSystemSettings) {
        co_return;
    }
    // Shared with the spawned task, which may outlive both this wait and the manager.
    auto ended = std::make_shared<bool>(false);
    // Runs on by itself when the bound passes first; its end is then only logged.
    spawnGuarded([](DesktopAppManager* self, QPointer<DesktopAppManager> alive,
                    std::shared_ptr<bool> done) -> QCoro::Task<void> {
        // The task works on its parameters, copied into its own frame, rather than on captures,
        // which would go with the temporary lambda. A failure caught here counts as an end, so
        // quitting does not wait out the bound.
        try {
            co_await self->m_dependencies.resetSystemSettings();
        } catch (const std::exception& error) {
            desktopAppManagerLog().warning("Resetting the system settings failed", error);
        } catch (...) {
            desktopAppManagerLog().warning("Resetting the system settings failed");
        }
        *done = true;
        if (alive) {
            Q_EMIT alive->systemSettingsResetEnded();
        }
    }(this, QPointer<DesktopAppManager>(this), ended));
    // A reset that never suspends has already emitted its signal by now; waiting for it would take
    // the full bound, 3000 ms by default, and log a false warning.
    if (*ended) {
        co_return;
    }
    const auto result = co_await qCoro(this, &DesktopAppManager::systemSettingsResetEnded,
                                       m_dependencies.resetBound);
    if (!result) {
        desktopAppManagerLog().warning(
            "Resetting the system settings did not end in time; quitting all the same");
    }
}

bool DesktopAppManager::eventFilter(QObject* watched, QEvent* event) {
    // Once m_exiting is set, close events pass through untouched.
    if (watched == m_window.get() && event->type() == QEvent::Close && !m_exiting) {
        // The window goes away at once; the process stays until the reset has ended.
        event->ignore();
        spawnGuarded(exitApp());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
