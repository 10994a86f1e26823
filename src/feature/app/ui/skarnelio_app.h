#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "base/async/clock.h"
#include "base/provider/provider_container.h"
#include "feature/settings/locale_notifier.h"

class AppLinks;
class Router;
class SnackBarHost;

// The application view, in the theme that start-up installs before the window shows: the language
// of localeProvider (texts re-read in place, right to left for Arabic, Persian and Urdu), the
// pages of the route table starting at "/", the snack bar, the application's links (the start link
// after the first frame, later ones as they come) and, once per run, the update check, which opens
// "/app-update" when the update is required and otherwise offers the update dialog. The first-run
// tutorial starts 5 s after the view, once per run, when the installation is older than 30 minutes
// and the tutorial has not been shown; its overlay lies over the window. The update dialog and the
// tutorial take turns: whichever shows first, the other waits until it is done.
class SkarnelioApp final : public QWidget {
    Q_OBJECT

public:
    explicit SkarnelioApp(ProviderContainer& container, Clock& clock = Clock::system(),
                          QWidget* parent = nullptr);
    ~SkarnelioApp() override;
    Q_DISABLE_COPY_MOVE(SkarnelioApp)

    Router* router() const { return m_router; }
    SnackBarHost* snackBar() const { return m_snackBar; }

private:
    void onLanguageChanged(const std::string& language);
    void onAppLink(const QString& link);
    void onFirstFrame();
    void hostUpdateDialog();
    void hostTutorial();
    void runUpdateCheck();
    void scheduleTutorialWhenDue();
    QCoro::Task<void> startTutorialLater();

    ProviderContainer& m_container;
    Clock& m_clock;
    ProviderWatch<LocaleNotifier> m_locale;
    std::shared_ptr<AppLinks> m_links;
    Router* m_router;
    SnackBarHost* m_snackBar;
};
