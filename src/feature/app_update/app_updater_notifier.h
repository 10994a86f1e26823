#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/life_token.h"
#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "core/app/package_info.h"
#include "core/app_update/app_updater.h"
#include "feature/app_update/app_updater_state.h"

class HttpRepository;
class Logger;
class SharedPreferencesRepository;

// The update check of the run. It reads the update file from the first of its addresses that
// answers (an HTTP failure is logged as a warning and the next address is tried; any other failure
// ends the check with the error), and when the file's build is newer than the running one, keeps
// this system's download links, the version and the release notes in the interface language (else
// the English ones) in its state and calls back with whether the update is required. A running
// build number that is not an integer, or a file without an entry for this system, ends the check
// with an error.
class AppUpdaterNotifier final : public AppUpdater, public StateNotifier<AppUpdaterState> {
public:
    struct Options {
        // Tried in this order, one after the other.
        std::vector<std::string> addresses;
        // The "os" entry whose links this build offers.
        std::string osKey;
    };
    struct Services {
        std::shared_ptr<HttpRepository> http;
        std::shared_ptr<SharedPreferencesRepository> preferences;
        PackageInfo package;
        // The two-letter code of the interface language at the time of the check.
        std::function<std::string()> language;
        const Clock* clock = &Clock::system();
    };

    AppUpdaterNotifier(Services services, Options options);
    Q_DISABLE_COPY_MOVE(AppUpdaterNotifier)

    QCoro::Task<void> isUpdateVersionAvailable(
        std::function<void(bool force)> onAvailable) override;

    // The user closed the dialog with its close button: keeps it away for an hour, also in later
    // runs.
    void isSeen();
    bool isShownDialog() const;

    // Whether the update dialog has been scheduled in this run: it opens at most once per run.
    bool isDialogScheduled() const { return m_dialogScheduled; }
    void markDialogScheduled() { m_dialogScheduled = true; }

private:
    Services m_services;
    Options m_options;
    const Logger& m_logger;
    // A check still waiting for its reply when the notifier goes ends there.
    LifeToken m_life;
    bool m_dialogScheduled = false;
};

// The build settings of the check; start-up supplies them.
inline const Provider<AppUpdaterNotifier::Options> appUpdaterOptionsProvider{
    "appUpdaterOptionsProvider", Provider<AppUpdaterNotifier::Options>::Unimplemented{}};

// The one update check of the run, also behind appUpdaterProvider.
extern const Provider<AppUpdaterNotifier> appUpdaterNotifierProvider;
