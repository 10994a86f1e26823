#include "feature/app/ui/skarnelio_app.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "base/async/guarded_zone.h"
#include "base/async/spawn_guarded.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "core/app_update/app_updater.h"
#include "core/deeplink/app_links.h"
#include "core/navigation/navigation_keys.h"
#include "core/services/url_opener.h"
#include "feature/app/ui/app_router.h"
#include "feature/app_update/app_updater_notifier.h"
#include "feature/app_update/ui/app_update_host.h"
#include "feature/deeplink/deep_link_handler.h"
#include "feature/home/show_case_repository.h"
#include "feature/tutorial/ui/tutorial_overlay.h"
#include "l10n/view/interface_language.h"
#include "platform/app_links_provider.h"
#include "view/router/router.h"
#include "view/snack_bar/snack_bar_host.h"

SkarnelioApp::SkarnelioApp(ProviderContainer& container, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(clock),
      m_locale(container.watch(localeProvider)),
      m_links(container.read(appLinksProvider)),
      m_router(new Router(AppRouter::routes(container))) {
    setWindowTitle(QStringLiteral("skarnelio"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_router);
    m_snackBar = new SnackBarHost(this, m_clock);
    m_container.read(navigatorKeyProvider)->attach(*m_router);
    m_container.read(scaffoldMessengerKeyProvider)->attach(*m_snackBar);

    listenWhileAlive(
        this, *m_locale, [this](const std::string& language) { onLanguageChanged(language); },
        LocaleNotifier::Fire::Immediately);
    connect(m_links.get(), &AppLinks::linkReceived, this, &SkarnelioApp::onAppLink);
    m_router->go(QString::fromLatin1(AppRouter::initialLocation));
    QTimer::singleShot(0, this, &SkarnelioApp::onFirstFrame);
    hostUpdateDialog();
    hostTutorial();
    runUpdateCheck();
}

SkarnelioApp::~SkarnelioApp() {
    m_container.read(navigatorKeyProvider)->detach(*m_router);
    m_container.read(scaffoldMessengerKeyProvider)->detach(*m_snackBar);
}

void SkarnelioApp::onLanguageChanged(const std::string& language) {
    InterfaceLanguage::set(language);
    // The tutorial may have come due since the view was made.
    scheduleTutorialWhenDue();
}

void SkarnelioApp::onAppLink(const QString& link) {
    spawnGuarded(m_container.read(deepLinkHandlerProvider)->handle(link));
}

void SkarnelioApp::onFirstFrame() {
    if (const auto link = m_links->takeInitialLink()) {
        onAppLink(*link);
    }
}

void SkarnelioApp::hostUpdateDialog() {
    // The dialog is offered over whichever page is shown, in turn with the tutorial; a run
    // without the update check or without a way to open links has none.
    try {
        const auto updater = readIfProvided(m_container, appUpdaterNotifierProvider);
        const auto opener = readIfProvided(m_container, urlOpenerProvider);
        if (updater && opener) {
            std::shared_ptr<TutorialSequence> tutorial;
            if (const auto showCase = readIfProvided(m_container, showCaseRepositoryProvider)) {
                tutorial = std::shared_ptr<TutorialSequence>(showCase, &showCase->sequence());
            }
            new AppUpdateHost(this, updater, opener, std::move(tutorial), &m_clock);
        }
    } catch (...) {
        GuardedZone::report(std::current_exception());
    }
}

void SkarnelioApp::hostTutorial() {
    try {
        if (const auto tutorial = readIfProvided(m_container, showCaseRepositoryProvider)) {
            new TutorialOverlay(this, tutorial, m_clock);
        }
    } catch (...) {
        GuardedZone::report(std::current_exception());
    }
}

void SkarnelioApp::runUpdateCheck() {
    // Once per run: a change of language must not ask again and force the update page again.
    const QPointer<Router> router = m_router;
    try {
        // A build without the update service skips the check instead of reporting at each start.
        const auto updater = readIfProvided(m_container, appUpdaterProvider);
        if (!updater) {
            return;
        }
        spawnGuarded(updater->isUpdateVersionAvailable([router](bool force) {
            if (force && router) {
                router->go(QStringLiteral("/app-update"));
            }
        }));
    } catch (...) {
        GuardedZone::report(std::current_exception());
    }
}

void SkarnelioApp::scheduleTutorialWhenDue() {
    try {
        const auto tutorial = readIfProvided(m_container, showCaseRepositoryProvider);
        if (!tutorial || !tutorial->isFirstTutorialDue()) {
            return;
        }
        // Marked now rather than at the start, so that a change during the wait cannot schedule
        // a second start.
        tutorial->markFirstTutorialStarted();
    } catch (...) {
        GuardedZone::report(std::current_exception());
        return;
    }
    spawnGuarded(startTutorialLater());
}

QCoro::Task<void> SkarnelioApp::startTutorialLater() {
    const QPointer<QObject> self = this;
    const std::chrono::milliseconds wait = std::chrono::seconds(5);
    const bool alive = co_await m_clock.sleepFor(wait, self);
    if (!alive) {
        co_return;
    }
    // After the next frame, when the controls the tutorial points at have been laid out.
    QTimer::singleShot(0, this, [this] {
        if (const auto tutorial = readIfProvided(m_container, showCaseRepositoryProvider)) {
            tutorial->startEvent();
        }
    });
}
