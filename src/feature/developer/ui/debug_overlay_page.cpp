/*
 * Builds a two-page stack, a password field and a list of entries, and lets the lock's notifier
 * decide which one shows. Each entry is a pair of functions: refresh() calls the title again, and
 * a click on the row with the same index calls onTap. Taps that do work go through run() for
 * immediate work or runAsync() for coroutines, and both turn an exception into a report and a
 * snack bar. The entries and the rows are filled once in the constructor and have to stay
 * parallel.
 */
#include "feature/developer/ui/debug_overlay_page.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/provider/provider_container.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "base/text/utf16.h"
#include "core/navigation/navigation_keys.h"
#include "feature/developer/auth_debug_portal_notifier.h"
#include "feature/developer/ui/database_viewer_page.h"
#include "feature/developer/ui/debug_item.h"
#include "feature/developer/ui/developer_failure.h"
#include "feature/developer/ui/developer_route.h"
#include "feature/developer/ui/log_file_page.h"
#include "feature/developer/ui/log_page.h"
#include "feature/developer/ui/skn_vpn_generator_page.h"
#include "feature/developer/ui/telnet_tester_page.h"
#include "feature/developer/ui/websocket_page.h"
#include "shared_channel/native_app_core.h"
#include "shared_channel/native_core_providers.h"
#include "view/components/screen_app_bar.h"

namespace {

QString truthText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setObjectName(QStringLiteral("developerDivider"));
    return line;
}

}  // namespace

Route DebugOverlayPage::getRoute(ProviderContainer& container) {
    return developerRoute<DebugOverlayPage>(container, location, [](ProviderContainer& c) {
        // The native core may not be provided; the page then gets an empty support folder and
        // still opens.
        const auto core = readIfProvided(c, nativeAppCoreProvider);
        return new DebugOverlayPage(c, Clock::system(),
                                    core ? toQString(core->directory()) : QString());
    });
}

DebugOverlayPage::DebugOverlayPage(ProviderContainer& container, const Clock& clock,
                                   QString supportFolder, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_actions(container, clock, std::move(supportFolder)),
      m_lock(container.read(authDebugPortalProvider)),
      m_stack(new QStackedWidget),
      m_password(new QLineEdit) {
    auto* bar = new ScreenAppBar(QStringLiteral("Debug page"));
    connect(bar, &ScreenAppBar::backClicked, this, &DebugOverlayPage::backClicked);

    auto* lockPage = new QWidget;
    auto* lockLayout = new QVBoxLayout(lockPage);
    lockLayout->setContentsMargins(16, 16, 16, 16);
    auto* label = new QLabel(QStringLiteral("Password"));
    label->setBuddy(m_password);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setPlaceholderText(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    lockLayout->addWidget(label);
    lockLayout->addWidget(m_password);
    lockLayout->addStretch(1);
    // Every edit goes straight to the lock, so the page needs no submit button and never judges
    // the password itself.
    connect(m_password, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_lock->onPasswordChanged(text.toStdString()); });

    m_entries = makeEntries();
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i > 0) {
            listLayout->addWidget(divider());
        }
        // Rows start with no title; refresh() fills them in when the lock opens, so the title
        // functions do not run while the page is still locked.
        auto* item = new DebugItem(QString());
        // Names count from one: index 0 is "debugEntry1".
        item->setObjectName(QStringLiteral("debugEntry%1").arg(i + 1));
        // The index is captured, not the entry, and looked up at the click.
        connect(item, &QPushButton::clicked, this, [this, i] { m_entries[i].onTap(); });
        m_items.push_back(item);
        listLayout->addWidget(item);
    }
    listLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);

    // The order fixes the indexes: 0 is the lock page, 1 the entries. showsEntries() and
    // onLockChanged() depend on it.
    m_stack->addWidget(lockPage);
    m_stack->addWidget(scroll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_stack, 1);

    // Has to come last. Fire::Immediately calls onLockChanged() during construction, and with the
    // lock already open that goes through m_items and switches the stack, which needs both pages
    // in place.
    listenWhileAlive(
        this, *m_lock, [this](bool unlocked) { onLockChanged(unlocked); },
        AuthDebugPortalNotifier::Fire::Immediately);
}

DebugOverlayPage::~DebugOverlayPage() = default;

bool DebugOverlayPage::showsEntries() const {
    return m_stack->currentIndex() == 1;
}

// The position in this list is the position of the row and sets its object name, so inserting an
// entry renumbers those after it. The closures keep references to the page and to m_actions, which
// holds because the page cannot be copied or moved and owns the rows that call them.
std::vector<DebugOverlayPage::Entry> DebugOverlayPage::makeEntries() {
    const auto fixed = [](const char* title) {
        return [text = QString::fromUtf8(title)] { return text; };
    };
    const auto nothing = [] {};
    DebugOverlayActions& a = m_actions;
    // A change of a preference, its snack bar, and the titles read again.
    const auto changesPreference = [this, &a](void (DebugOverlayActions::*change)(),
                                              const char* snack) {
        return [this, &a, change, text = QString::fromUtf8(snack)] {
            // The change runs first, so when it throws neither the snack bar nor the refresh
            // happens. Capturing text by reference works because run() finishes the work before it
            // returns.
            run([this, &a, change, &text] {
                (a.*change)();
                showSnack(text);
                refresh();
            });
        };
    };
    return {
        {fixed("Log"), [this] { open(LogPage::location); }},
        {fixed("Wipe local database"), [this, &a] { run([&a] { a.wipeDatabase(); }); }},
        {fixed("Wipe SharedPreferences Repo"),
         [this, &a] {
             run([this, &a] {
                 a.wipePreferences();
                 // Titles are read only on request, so without this they would go on showing the
                 // values from before the wipe.
                 refresh();
             });
         }},
        {fixed("Database viewer"), [this] { open(DatabaseViewerPage::location); }},
        {fixed("FCM Token"),
         [this, &a] {
             // Takes a copy of the actions and its own share of the messenger key instead of the
             // page, since the page may be closed before the token arrives.
             runAsync([a, messenger = m_container.read(
                              scaffoldMessengerKeyProvider)]() mutable -> QCoro::Task<void> {
                 auto asking = a.messagingToken();
                 const std::optional<std::string> token = co_await std::move(asking);
                 // Without a token the clipboard is set to an empty text while the snack bar says
                 // "null".
                 QGuiApplication::clipboard()->setText(toQString(token.value_or("")));
                 if (Messenger* m = messenger->current()) {
                     m->showSnackBar(QStringLiteral("Copied to your clipboard! - ") +
                                     toQString(token.value_or("null")));
                 }
             });
         }},
        {[&a] { return toQString(a.deviceIdTitle()); }, nothing},
        {[&a] { return toQString(a.clientIdTitle()); },
         [this, &a] {
             run([this, &a] {
                 QGuiApplication::clipboard()->setText(toQString(a.clientIdClipboardText()));
                 showSnack(QStringLiteral("Copied to your clipboard!"));
             });
         }},
        {[&a] { return QStringLiteral("Debug View Mode: ") + truthText(a.debugViewMode()); },
         [this, &a] {
             run([this, &a] {
                 const bool value = a.toggleDebugViewMode();
                 refresh();
                 showSnack(QStringLiteral("Debug View Mode: ") + truthText(value));
             });
         }},
        {[&a] {
             const auto dates = a.dates();
             return QStringLiteral("Installation Date: ") + toQString(dates.installation) +
                    QStringLiteral("\nUpdate Installation Date: ") +
                    toQString(dates.updateInstallation) +
                    QStringLiteral("\n Last Shown InterstitialAd Date: ") +
                    toQString(dates.lastShownInterstitialAd);
         },
         nothing},
        {fixed("Subtract update installation date - 6 hours"),
         changesPreference(&DebugOverlayActions::subtractUpdateInstallationDate,
                           "The update installation datetime is updated.")},
        {fixed("Subtract last show interstitial ad - 15 minutes"),
         changesPreference(&DebugOverlayActions::subtractLastShownInterstitialAd,
                           "The last show interstitial ad is updated.")},
        {fixed("Set Location To Iran"),
         changesPreference(&DebugOverlayActions::setLocationToIran, "The location is updated.")},
        {fixed("Speed Tester Page"), [this] { open(TelnetTesterPage::location); }},
        {fixed("skarnelio VPN generator"), [this] { open(SKNVpnGeneratorPage::location); }},
        // The desktop's notification service has no actions to try.
        {fixed("Notification Action"), nothing},
        {fixed("Kill process on port 10810"),
         [this, &a] {
             // A plain lambda that returns the task. The copied actions live in the closure, which
             // spawnDeveloperWork() keeps until the task ends.
             runAsync([a]() mutable {
                 return a.killProcessOnPort(DebugOverlayActions::testTunnelPort);
             });
         }},
        {fixed("Speed Tester by http"),
         [this, &a] { runAsync([a]() mutable { return a.runHttpSpeedTest(); }); }},
        {fixed("Start ssh tunnel"),
         [this, &a] {
             // This lambda is itself a coroutine, and its captures stay in the closure, not in its
             // own frame, so the closure has to outlast the tunnel start.
             runAsync([a]() mutable -> QCoro::Task<void> {
                 auto starting = a.startTestTunnel();
                 co_await std::move(starting);
             });
         }},
        {fixed("Stop ssh tunnel"),
         [this, &a] {
             runAsync([a]() mutable -> QCoro::Task<void> {
                 auto stopping = a.stopTestTunnel();
                 co_await std::move(stopping);
             });
         }},
        {fixed("Help"), nothing},
        {fixed("V2ray config convertor"), nothing},
        {fixed("Delete all VPNs"),
         [this, &a] {
             run([this, &a] {
                 a.deleteAllVpns();
                 showSnack(QStringLiteral("VPNs deleted."));
             });
         }},
        {fixed("WebSocketPage"), [this] { open(WebsocketPage::location); }},
        {fixed("Log Go Core"), [this] { open(LogFilePage::location); }},
    };
}

// Titles are read before the stack is switched, so the list does not appear with blank rows.
void DebugOverlayPage::onLockChanged(bool unlocked) {
    if (unlocked) {
        refresh();
    }
    m_stack->setCurrentIndex(unlocked ? 1 : 0);
}

// Each title has its own try block, so one that fails keeps its old text and is reported, and the
// rest are still read.
void DebugOverlayPage::refresh() {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        try {
            m_items[i]->setTitle(m_entries[i].title());
        } catch (...) {
            reportDeveloperFailure(std::current_exception(),
                                   m_container.read(scaffoldMessengerKeyProvider));
        }
    }
}

// For work that ends before the call returns. Exceptions are caught here because a Qt slot must
// not let them reach the event loop.
void DebugOverlayPage::run(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        reportDeveloperFailure(std::current_exception(),
                               m_container.read(scaffoldMessengerKeyProvider));
    }
}

// May return before the work has ended, so the work must not capture locals of its caller by
// reference. The messenger key is passed along for a failure that comes after the page is gone.
void DebugOverlayPage::runAsync(std::function<QCoro::Task<void>()> work) {
    spawnDeveloperWork(std::move(work), m_container.read(scaffoldMessengerKeyProvider));
}

// Does nothing when there is no current navigator. run() covers the lookup and the call to push();
// the task is handed to spawnGuarded() and not awaited here, so a later failure does not come back
// to run().
void DebugOverlayPage::open(const char* where) {
    run([this, where] {
        if (Navigation* navigator = m_container.read(navigatorKeyProvider)->current()) {
            spawnGuarded(navigator->push(QString::fromLatin1(where)));
        }
    });
}

// With no current messenger the text is dropped.
void DebugOverlayPage::showSnack(const QString& text) {
    if (Messenger* m = m_container.read(scaffoldMessengerKeyProvider)->current()) {
        m->showSnackBar(text);
    }
}
